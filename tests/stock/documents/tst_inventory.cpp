// Inventory counts: the count list with its book stock, the count files read as a table,
// global and partial imports, validated rows frozen, the database's validation (all rows
// or none) and its cancellation, the team a user is bound to. (The count list, a barcode and a
// count file typed through the main window: operator.tst_inventory_windows.)

#include "components/qoDataSet.h"
#include "core/session/OptionNames.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "stock/StockModule.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/InventaireForm.h"

#include "components/Recherche.h"
#include "documents/lineentry/GridRowEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include "tests/stock/StockFixture.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace
{
// Another workstation's statement, on a connection and in a thread of its own: it may have to wait
// for the transaction of the program's connection.
struct OtherWorkstation {
    std::thread Thread;
    std::atomic<bool> Done{false};
    QString Error;
    void Run(const QString &Database, const QString &Sql)
    {
        Thread = std::thread([this, Database, Sql] {
            const QString name = QStringLiteral("other-workstation");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
                db.setDatabaseName(Database);
                db.setUserName(QStringLiteral("SYSDBA"));
                db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
                if (!db.open()) {
                    Error = db.lastError().text();
                } else {
                    QSqlQuery q(db);
                    if (!q.exec(Sql))
                        Error = q.lastError().text();
                }
            }
            QSqlDatabase::removeDatabase(name);
            Done = true;
        });
    }
    ~OtherWorkstation()
    {
        if (Thread.joinable())
            Thread.join();
    }
};
} // namespace

class TestInventory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerStockModule(); }
    void init();
    void cleanup();
    void packages_data();
    void packages();
    void countFiles_data();
    void countFiles();
    void badCountFilesChangeNothing_data();
    void badCountFilesChangeNothing();
    void globalAndPartial_data();
    void globalAndPartial();
    void countOnTheLotChosen_data();
    void countOnTheLotChosen();
    void refusedCountChangesNothing();
    void bookStockAtTheCountDate();
    void validation();
    void validationAllOrNone_data();
    void validationAllOrNone();
    void movedByAnotherWorkstation_data();
    void movedByAnotherWorkstation();
    void validationMovesWhatWasCounted();
    void entryWithoutCostTakesTheProductCost_data();
    void entryWithoutCostTakesTheProductCost();
    void laterDaysFollowTheCount_data();
    void laterDaysFollowTheCount();
    void countedToNothingTakesTheLatestEntryCost_data();
    void countedToNothingTakesTheLatestEntryCost();
    void boundTeam();

private:
    std::unique_ptr<StockFixture> f;
    std::unique_ptr<TInventaireData> d;
    QTemporaryDir dir;
    QDate day;
    QString file(const QByteArray &text)
    {
        const QString name = dir.filePath(QStringLiteral("comptage.txt"));
        QFile out(name);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(text);
        return name;
    }
    QVariant count(int produit, int team = 1)
    {
        return f->value(QStringLiteral("SELECT Q%1 FROM STOCKINIT WHERE PRODUIT=%2 AND OPDATE='%3'")
                            .arg(team)
                            .arg(produit)
                            .arg(day.toString(Qt::ISODate)));
    }
    void setCount(int produit, double q, int team = 1)
    {
        QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), produit));
        d->SetTeam(team);
        QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), produit));
        QVERIFY(d->WriteCount(q, QString()));
    }
    // The rows of a query, each as its columns' texts joined by " ".
    QStringList rows(const QString &sql)
    {
        QStringList r;
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        if (!q.exec(sql))
            return {q.lastError().text()};
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i)
                c << (q.isNull(i) ? QStringLiteral("-") : q.value(i).toString());
            r << c.join(u' ');
        }
        return r;
    }
    double stock(int produit)
    {
        return f->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(produit)).toDouble();
    }
};

void TestInventory::init()
{
    f = std::make_unique<StockFixture>(
        1, QStringList{QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, RECEP) VALUES (30, "
                                      "'SUC', 'Sucre', 1, 2, 12)"),
                       QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, RECEP) VALUES (32, "
                                      "'SEL', 'Sel', 1, 1, 1)"),
                       QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('B30', 30)"),
                       QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('B32', 32)")});
    QVERIFY(f->sign.folder.isValid());
    day = WorkingDate();
    // A book stock of 30 sugar and 10 salt, entered ten days before the count.
    const QString before = day.addDays(-10).toString(Qt::ISODate);
    QVERIFY(f->exec(QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(30, 0, NULL, '%1', 30, 2)").arg(before)));
    QVERIFY(f->exec(QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(32, 0, NULL, '%1', 10, 1)").arg(before)));
    d = std::make_unique<TInventaireData>();
    d->PrepareInventaire();
    QVERIFY(d->Inventaire->Active());
    QCOMPARE(d->Inventaire->RecordCount(), 2);
}

void TestInventory::cleanup()
{
    d.reset();
    f.reset();
}

void TestInventory::packages_data()
{
    QTest::addColumn<double>("stock");
    QTest::addColumn<QVariant>("recep");
    QTest::addColumn<QString>("expected"); // "QC/QCU", empty when none
    QTest::newRow("12 per package") << 30.0 << QVariant(12.0) << "2/6";
    QTest::newRow("1 per package") << 30.0 << QVariant(1.0) << "30/0";
    QTest::newRow("no packaging quantity") << 30.0 << QVariant(0.0) << "";
    QTest::newRow("empty") << 30.0 << QVariant() << "";
    QTest::newRow("negative stock") << -30.0 << QVariant(12.0) << "-2/-6";
}

void TestInventory::packages()
{
    QFETCH(double, stock);
    QFETCH(QVariant, recep);
    QFETCH(QString, expected);
    const auto p = TInventaireData::Packages(stock, recep);
    QCOMPARE(p ? QStringLiteral("%1/%2").arg(p->first).arg(p->second) : QString(), expected);
}

void TestInventory::countFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("sugar"); // team 1's count of the sugar afterwards (9 before)
    QTest::addColumn<bool>("refused");
    QTest::newRow("B,5 then B,2 then no comma")
        << QByteArray("B30,5\nB30,2\nB30\n") << QVariant(7.0) << false;
    QTest::newRow("blanks around the barcode") << QByteArray(" B30 ,3\n") << QVariant(3.0) << false;
    QTest::newRow("lower case") << QByteArray("b30,4\n") << QVariant(4.0) << false;
    // Barcodes are looked up a batch at a time: the sugar's lies in a later batch.
    QByteArray unknown;
    for (int i = 0; i < 150; ++i)
        unknown += "X" + QByteArray::number(i) + ",1\n";
    QTest::newRow("after 150 unknown barcodes") << unknown + "B30,5\n" << QVariant(5.0) << false;
    QTest::newRow("barcodes wider than the column")
        << QByteArray(300, 'B') + ",1\n" + QByteArray(1500, 'B') + ",1\nB30,2\n"
        << QVariant(2.0) << false;
    QTest::newRow("blanks around the quantity") << QByteArray("B30, 6 \r\n") << QVariant(6.0) << false;
    QTest::newRow("empty quantity counts 0") << QByteArray("B30,\n") << QVariant(0.0) << false;
    QTest::newRow("4.5 stops the import") << QByteArray("B30,5\nB30,4.5\n") << QVariant(9.0) << true;
    QTest::newRow("a second comma stops it") << QByteArray("B30,5,1\n") << QVariant(9.0) << true;
    // What the programs that make count files write: a spreadsheet's "Unicode text" is UTF-16
    // with its byte-order mark; the mark and the line ends are no part of a line.
    const QString accented = QStringLiteral("Ça,1\r\nB30,5\r\nB30,2\r\n");
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBF") + accented.toUtf8() << QVariant(7.0) << false;
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 little-endian with its mark") << QByteArray(le(accented)) << QVariant(7.0) << false;
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 big-endian with its mark") << QByteArray(be(accented)) << QVariant(7.0) << false;
    QTest::newRow("a million") << QByteArray("B30,1000000\n") << QVariant(1e6) << false;
    // Nothing to read (another separator): refused, rather than every count set to 0.
    QTest::newRow("only lines without comma") << QByteArray("B30\nB32\n") << QVariant(9.0) << true;
}

void TestInventory::countFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QVariant, sugar);
    QFETCH(bool, refused);
    setCount(30, 9);
    bool threw = false;
    try {
        d->Import(TInventaireData::ReadCountFile(file(text)), true);
    } catch (const Exception &) {
        threw = true;
    }
    QCOMPARE(threw, refused);
    QCOMPARE(count(30).toDouble(), sugar.toDouble());
}

void TestInventory::badCountFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("kind"); // file, fifo, folder, huge
    QTest::addColumn<QString>("said");
    const QString none = QStringLiteral("aucune ligne « code-barres,quantité »");
    const QString notWhole = QStringLiteral("n'est pas une valeur entière correcte (ligne 2)");
    QTest::newRow("separated by semicolons") << QByteArray("B30;5\nB32;2\n") << "file" << none;
    QTest::newRow("separated by tabs") << QByteArray("B30\t5\nB32\t2\n") << "file" << none;
    QTest::newRow("empty") << QByteArray() << "file" << none;
    QTest::newRow("overflow") << QByteArray("B32,1\nB30,99999999999\n") << "file" << notWhole;
    QTest::newRow("below the smallest") << QByteArray("B32,1\nB30,-2147483649\n") << "file" << notWhole;
    QTest::newRow("negative") << QByteArray("B32,1\nB30,-3\n") << "file"
                              << QStringLiteral("La quantité -3 de la ligne 2 est négative");
    QTest::newRow("NaN") << QByteArray("B32,1\nB30,nan\n") << "file" << notWhole;
    QTest::newRow("binary") << QByteArray("B32,1\nB30,2\0\x01\xff\xfe", 16) << "file"
                            << QStringLiteral("n'est pas un fichier texte");
    QTest::newRow("more than a million")
        << QByteArray("B32,1\nB30,1000001\n") << "file"
        << QStringLiteral("Ligne 2 : Quantité trop élevée : une ligne ne peut dépasser 1 000 000 unités.");
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16, negative on its third line")
        << QByteArray(le(QStringLiteral("B32,1\r\nB30,1\r\nB30,-1\r\n"))) << "file"
        << QStringLiteral("La quantité -1 de la ligne 3 est négative");
    QStringEncoder bare(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 without its mark")
        << QByteArray(bare(QStringLiteral("B32,1\r\nB30,1\r\n"))) << "file"
        << QStringLiteral("n'est pas un fichier texte (UTF-8, ou UTF-16 avec sa marque");
    QTest::newRow("UTF-16 cut in a character") << QByteArray(le(QStringLiteral("B32,1\r\nB30,1"))).chopped(1)
                                               << "file" << QStringLiteral("n'est pas un fichier texte");
    QTest::newRow("Windows code page") << QByteArray("\xC7"
                                                     "a,1\nB30,1\n")
                                       << "file" << QStringLiteral("n'est pas un fichier texte");
    QTest::newRow("huge") << QByteArray() << "huge" << QStringLiteral("est trop volumineux");
    QTest::newRow("FIFO") << QByteArray() << "fifo" << QStringLiteral("n'est pas un fichier ordinaire");
    QTest::newRow("folder") << QByteArray() << "folder" << QStringLiteral("n'est pas un fichier ordinaire");
}

// A file that is not a count file is refused whole, naming what is wrong, before any count
// changes; nothing waits on a FIFO.
void TestInventory::badCountFilesChangeNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    setCount(30, 9);
    setCount(32, 4);
    QString name = file(text);
    if (kind == QLatin1String("huge")) {
        QByteArray lines;
        while (lines.size() <= 16 * 1024 * 1024)
            lines += QByteArray("B30,1\n").repeated(100000);
        name = file(lines);
    } else if (kind != QLatin1String("file")) {
        name = dir.filePath(QStringLiteral("special"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(name));
    }
    try {
        d->Import(TInventaireData::ReadCountFile(name), true);
        QFAIL("the file was imported");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.contains(said), qPrintable(e.Message));
        QVERIFY2(e.Message.contains(QStringLiteral("Aucun comptage n'a été modifié")), qPrintable(e.Message));
    }
    QCOMPARE(count(30).toDouble(), 9.0);
    QCOMPARE(count(32).toDouble(), 4.0);
    if (kind != QLatin1String("file") && kind != QLatin1String("huge"))
        QVERIFY(QDir().rmdir(name) || QFile::remove(name));
}

void TestInventory::globalAndPartial_data()
{
    QTest::addColumn<bool>("global");
    QTest::addColumn<double>("salt"); // the salt is not in the file: 4 before
    QTest::newRow("global") << true << 0.0;
    QTest::newRow("partial") << false << 4.0;
}

void TestInventory::globalAndPartial()
{
    QFETCH(bool, global);
    QFETCH(double, salt);
    setCount(30, 9);
    setCount(32, 4);
    // The lots asked for another file first: the file imported is counted by its own barcodes.
    d->LotsToChoose(TInventaireData::ReadCountFile(file("B32,3\n")));
    const QStringList missing = d->Import(TInventaireData::ReadCountFile(file("B30,5\nX99,1\n")), global);
    QCOMPARE(missing, QStringList{QStringLiteral("X99")});
    QCOMPARE(count(30).toDouble(), 5.0);
    QCOMPARE(count(32).toDouble(), salt);
    // The other teams' counts are left alone.
    QVERIFY(count(30, 2).isNull());
    // The list shows the counts stored, from its first row.
    QCOMPARE(d->Inventaire->RecNo(), 1);
    QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), 30));
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("E1"))->AsFloat(), 5.0);
    QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), 32));
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("E1"))->AsFloat(), salt);
}

void TestInventory::countOnTheLotChosen_data()
{
    QTest::addColumn<bool>("global");
    QTest::addColumn<QVariant>("chosen"); // the lot the operator chooses; null: none
    QTest::addColumn<QVariant>("other");  // the other lot's count afterwards
    QTest::newRow("global") << true << QVariant(2) << QVariant(0.0);
    QTest::newRow("partial") << false << QVariant(2) << QVariant();
    QTest::newRow("global, no lot chosen") << true << QVariant() << QVariant();
    QTest::newRow("partial, no lot chosen") << false << QVariant() << QVariant();
}

// A product counted by lot has a row per lot, and none for the lot 0 it holds nothing in: its
// barcode's lines add up on the lot the operator chooses, asked once for the file. No lot
// chosen, the file is refused and no count changes.
void TestInventory::countOnTheLotChosen()
{
    QFETCH(bool, global);
    QFETCH(QVariant, chosen);
    QFETCH(QVariant, other);
    QVERIFY(
        f->exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, RECEP, LOT) VALUES (34, "
                               "'FAR', 'Farine', 1, 1, 1, 1)")));
    QVERIFY(f->exec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (34, 1, 'F-1')")));
    QVERIFY(f->exec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (34, 2, 'F-2')")));
    QVERIFY(f->exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('B34', 34)")));
    d->PrepareInventaire();
    // Its lots 1 and 2.
    QCOMPARE(d->Inventaire->RecordCount(), 4);
    const QList<CountLine> lines = TInventaireData::ReadCountFile(file("B30,5\nB34,4\n B34 ,3\n"));
    // Asked once for the file, before anything is counted.
    QStringList asked;
    for (const TInventaireData::LotQuestion &q : d->LotsToChoose(lines))
        asked << QStringLiteral("%1 %2").arg(q.Produit).arg(q.Barcode);
    QCOMPARE(asked, QStringList{QStringLiteral("34 B34")});
    QHash<int, int> lots;
    if (!chosen.isNull())
        lots.insert(34, chosen.toInt());
    const auto lot = [this](int l) {
        return f->value(QStringLiteral("SELECT Q1 FROM STOCKINIT WHERE PRODUIT=34 AND LOT=%1 AND OPDATE='%2'")
                            .arg(l)
                            .arg(day.toString(Qt::ISODate)));
    };
    if (chosen.isNull()) {
        try {
            d->Import(lines, global, lots);
            QFAIL("a file counting a lot-managed product without a lot was taken");
        } catch (const Exception &e) {
            QCOMPARE(e.Message,
                     QStringLiteral("Le produit du code à barres B34 est géré par lot : aucun lot n'a "
                                    "été choisi.\rAucun comptage n'a été modifié."));
        }
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM STOCKINIT")), 0);
    } else {
        d->Import(lines, global, lots);
        QCOMPARE(lot(chosen.toInt()).toDouble(), 7.0);
        QCOMPARE(lot(1).isNull(), other.isNull());
        QCOMPARE(lot(1).toDouble(), other.toDouble());
        QCOMPARE(count(30).toDouble(), 5.0);
    }
    QVERIFY(lot(0).isNull());
}

// A count the database refuses half-way through a file leaves every count as it was, those
// written before it included, and the list shows the stored counts again.
void TestInventory::refusedCountChangesNothing()
{
    setCount(30, 9);
    setCount(32, 4);
    d->SetTeam(1);
    // The sugar (the list's second row, after the salt) is refused above 100.
    QVERIFY(f->exec(QStringLiteral("CREATE TRIGGER TEST_REFUSED_COUNT FOR STOCKINIT BEFORE UPDATE AS BEGIN "
                                   "IF ((NEW.PRODUIT=30) AND (NEW.Q1>100)) THEN NEW.Q1=1/0; END")));
    QVERIFY_THROWS_EXCEPTION(Exception,
                             d->Import(TInventaireData::ReadCountFile(file("B32,5\nB30,200\n")), true));
    QCOMPARE(count(32).toDouble(), 4.0);
    QCOMPARE(count(30).toDouble(), 9.0);
    QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), 32));
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("E1"))->AsFloat(), 4.0);
    // The next file is written whole.
    d->Import(TInventaireData::ReadCountFile(file("B32,5\nB30,20\n")), true);
    QCOMPARE(count(32).toDouble(), 5.0);
    QCOMPARE(count(30).toDouble(), 20.0);
}

void TestInventory::bookStockAtTheCountDate()
{
    // A movement after the count date does not change the book stock of that date.
    QVERIFY(f->exec(QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(30, 0, NULL, '%1', 5, 2)")
                        .arg(day.addDays(3).toString(Qt::ISODate))));
    const int events = f->count("SELECT COUNT(*) FROM EVENTS");
    d->PrepareInventaire();
    d->PrepareInventaire();
    QCOMPARE(f->count("SELECT COUNT(*) FROM EVENTS"), events); // the window keeps one row
    QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), 30));
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 30.0);
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("QC"))->AsFloat(), 2.0);
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("QCU"))->AsFloat(), 6.0);
    d->SetDate(day.addDays(5));
    QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), 30));
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 35.0);
}

void TestInventory::validation()
{
    setCount(30, 25);
    setCount(32, 10);
    d->SetTeam(1);
    d->Validate();
    QCOMPARE(stock(30), 25.0);
    QCOMPARE(stock(32), 10.0);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM STOCKINIT WHERE VALID=1")), 2);
    // The list shows the validation at once: the rows frozen, the counts as the book stock.
    QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), 30));
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("VALID"))->AsInteger(), 1);
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 25.0);
    // A validated row keeps its counts, typed or imported.
    QVERIFY(!d->WriteCount(1.0, QString()));
    d->Import(TInventaireData::ReadCountFile(file("B30,3\n")), true);
    QCOMPARE(count(30).toDouble(), 25.0);
    // Cancelled: the stock is back, the counts open again.
    d->Unvalidate();
    QCOMPARE(stock(30), 30.0);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM STOCKINIT WHERE VALID=1")), 0);
    QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), 30));
    QVERIFY(d->WriteCount(26.0, QString()));
    d->Validate();
    QCOMPARE(stock(30), 26.0);
    // The list shows this validation, not the first one, and the window keeps no transaction
    // open once its rows are read again: one left open would hold back the cleanup of every
    // record version written meanwhile, and each later validation would cost more.
    QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), 30));
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("VALID"))->AsInteger(), 1);
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 26.0);
    // once the operator's action is over (what it leaves to the event loop, slower on a busy
    // machine)
    QTRY_COMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = "
                                     "CURRENT_CONNECTION AND MON$TRANSACTION_ID <> CURRENT_TRANSACTION")),
                 QStringList{QStringLiteral("0")});
}

void TestInventory::validationAllOrNone_data()
{
    QTest::addColumn<int>("equipe");
    QTest::addColumn<QVariant>("q1"); // of the salt; the sugar has 25 from teams 1 and 2
    QTest::addColumn<QVariant>("q2");
    QTest::addColumn<QVariant>("q3");
    QTest::addColumn<bool>("refused");
    QTest::newRow("teams agree") << 0 << QVariant(8.0) << QVariant(8.0) << QVariant() << false;
    QTest::newRow("second team absent") << 0 << QVariant(8.0) << QVariant() << QVariant() << false;
    QTest::newRow("disagree, third decides") << 0 << QVariant(8.0) << QVariant(7.0) << QVariant(8.0) << false;
    QTest::newRow("disagree without a third: I1")
        << 0 << QVariant(8.0) << QVariant(7.0) << QVariant() << true;
    QTest::newRow("third team only, missing: I1")
        << 1 << QVariant(8.0) << QVariant(8.0) << QVariant() << true;
}

void TestInventory::validationAllOrNone()
{
    QFETCH(int, equipe);
    QFETCH(QVariant, q1);
    QFETCH(QVariant, q2);
    QFETCH(QVariant, q3);
    QFETCH(bool, refused);
    const QString at = day.toString(Qt::ISODate);
    auto v = [](const QVariant &x) { return x.isNull() ? QStringLiteral("NULL") : x.toString(); };
    QVERIFY(f->exec(
        QStringLiteral(
            "INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1, Q2, Q3) VALUES (30, '%1', 0, 25, 25, %2)")
            .arg(at, equipe ? QStringLiteral("25") : QStringLiteral("NULL"))));
    QVERIFY(f->exec(
        QStringLiteral(
            "INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1, Q2, Q3) VALUES (32, '%1', 0, %2, %3, %4)")
            .arg(at, v(q1), v(q2), v(q3))));
    const bool ok =
        f->exec(QStringLiteral("EXECUTE PROCEDURE VALIDER_INVENTAIRE(%1, '%2')").arg(equipe).arg(at));
    QCOMPARE(ok, !refused);
    QCOMPARE(f->count("SELECT COUNT(*) FROM STOCKINIT WHERE VALID=1"), refused ? 0 : 2);
    QCOMPARE(stock(30), refused ? 30.0 : 25.0);
    QCOMPARE(stock(32), refused ? 10.0 : 8.0);
    if (refused) {
        // The window shows the French refusal.
        d->SetDate(day);
        const bool option = OptTypeGest[Gest::InventoryThirdTeamOnly];
        OptTypeGest[Gest::InventoryThirdTeamOnly] =
            equipe != 0; // "Saisie des inventaires : 3e équipe uniquement"
        QString got;
        try {
            d->Validate();
        } catch (const Exception &e) {
            got = e.Message;
        }
        OptTypeGest[Gest::InventoryThirdTeamOnly] = option;
        QVERIFY2(got.startsWith(
                     QStringLiteral("Impossible de valider l'inventaire en cours.\rVeuillez vérifier les "
                                    "stocks de la 3e équipe.")),
                 qPrintable(got));
    }
}

// Another workstation moving a counted product while its date is validated is never written over.
// Committed once the validation began and before it reached the product, its movement makes the whole
// validation refused in French and stands; the date validated again counts from the stock it left.
// Reaching a product the validation wrote, it waits for the validation's end (and its transaction,
// begun before, is refused then, to be tried again). A sale of 1, the first movement of the count day
// or on a day the product had moved already.
void TestInventory::movedByAnotherWorkstation_data()
{
    QTest::addColumn<bool>("waits");
    QTest::addColumn<int>("offset"); // the sale's day, from the count date
    QTest::newRow("committed before the validation reached it, count day") << false << 0;
    QTest::newRow("committed before the validation reached it, an earlier day") << false << -10;
    QTest::newRow("once the validation wrote it, count day") << true << 0;
    QTest::newRow("once the validation wrote it, an earlier day") << true << -10;
}

void TestInventory::movedByAnotherWorkstation()
{
    QFETCH(bool, waits);
    QFETCH(int, offset);
    const QString at = day.toString(Qt::ISODate);
    QVERIFY(f->exec(
        QStringLiteral("INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1) VALUES (30, '%1', 0, 25)").arg(at)));
    QVERIFY(f->exec(
        QStringLiteral("INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1) VALUES (32, '%1', 0, 8)").arg(at)));
    d->PrepareInventaire();
    // The date is validated in two parts, the sugar's then the salt's, in one transaction: between
    // them, the salt (not reached yet) or the sugar (written) is sold.
    const QString sale = QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(%1, 0, NULL, '%2', -1)")
                             .arg(waits ? 30 : 32)
                             .arg(day.addDays(offset).toString(Qt::ISODate));
    OtherWorkstation other;
    bool between = false;
    QString refused;
    try {
        d->Validate([&](int Done, int Total) {
            if (Done != 1 || Total != 2)
                return;
            between = true;
            if (!waits) {
                QVERIFY(f->exec(sale));
                return;
            }
            other.Run(f->sign.folder.databasePath(), sale);
            QThread::msleep(300);
            QVERIFY2(!other.Done, qPrintable(QStringLiteral("the sale went through: ") + other.Error));
        });
    } catch (const Exception &e) {
        refused = e.Message;
    }
    QVERIFY(between);
    if (waits) {
        QCOMPARE(refused, QString());
        other.Thread.join();
        QVERIFY2(!other.Error.isEmpty(), "the sale was written over the validation");
        QVERIFY(f->exec(sale));
    } else {
        QCOMPARE(refused, QStringLiteral("Un autre poste a enregistré entre-temps un mouvement de stock d'un "
                                         "produit compté : l'inventaire n'a pas été validé.\rRéessayez dans "
                                         "un instant."));
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM STOCKINIT WHERE VALID=1")), 0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM ECARTS_INVENTAIRE")), 0);
        QCOMPARE(stock(30), 30.0);
        QCOMPARE(stock(32), 9.0);
        QVERIFY(d->Validate());
    }
    // The sugar sold after its count, or the salt counted after its sale.
    QCOMPARE(stock(30), waits ? 24.0 : 25.0);
    QCOMPARE(stock(32), 8.0);
    QCOMPARE(
        rows(QStringLiteral("SELECT PRODUIT, ECART FROM ECARTS_INVENTAIRE ORDER BY 1")),
        QStringList({QStringLiteral("30 -5"), waits ? QStringLiteral("32 -2") : QStringLiteral("32 -1")}));
}

// A global count of a few products, validated then cancelled: each product and lot ends with the
// count as its stock, moved on the count day by the difference with its book stock at the end of
// that day (an entry at that day's average cost, the product's when the lot has none; the days
// after it follow); a count equal to the book stock moves nothing; cancelling gives back every
// stock, cost and movement as it was.
void TestInventory::validationMovesWhatWasCounted()
{
    const QString at = day.toString(Qt::ISODate);
    const QString later = day.addDays(2).toString(Qt::ISODate);
    const QString before = day.addDays(-10).toString(Qt::ISODate);
    for (const QString &sql :
         {// A code below zero, with a movement after the count date.
          QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, RECEP) VALUES (-77, 'NEG', "
                         "'Négatif', 1, 3, 1)"),
          QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('BNEG', -77)"),
          QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(-77, 0, NULL, '%1', 4, 3)").arg(before),
          QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(-77, 0, NULL, '%1', 6, 5)").arg(later),
          // Counted by lot: lot 1 holds 7, lot 2 nothing yet.
          QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, RECEP, LOT) VALUES (40, 'LOT', "
                         "'Par lot', 1, 1, 1, 1)"),
          QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (40, 1, 'L-1')"),
          QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (40, 2, 'L-2')"),
          QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('BLOT', 40)"),
          QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(40, 1, NULL, '%1', 7, 4)").arg(before),
          // Counted as it stands.
          QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, RECEP) VALUES (34, 'EAU', "
                         "'Eau', 1, 1, 1)"),
          QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('B34', 34)"),
          QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(34, 0, NULL, '%1', 5, 1)").arg(before),
          // The sugar sold 2 on the count day itself: 28 at its end.
          QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(30, 0, NULL, '%1', -2)").arg(at)})
        QVERIFY2(f->exec(sql), qPrintable(sql));
    const QString stocks = QStringLiteral(
        "SELECT PRODUIT, LOT, OPDATE, ENTREES, SORTIES, VALENTREES, STOCK, CMUP FROM INPUTOUTPUT "
        "ORDER BY PRODUIT, LOT, OPDATE");
    const QString held = QStringLiteral(
        "SELECT 'P', CODE, 0, STOCK, CMUP, SC FROM PRODUITS UNION ALL SELECT 'L', PRODUIT, LOT, STOCK, CMUP, "
        "NATURE FROM LOTS ORDER BY 1, 2, 3");
    const QStringList stocksBefore = rows(stocks), heldBefore = rows(held);
    d->PrepareInventaire();
    // The salt and lot 1 are not in the file: the global count leaves them 0.
    d->Import(TInventaireData::ReadCountFile(file("B30,25\nBNEG,9\nBLOT,3\nB34,5\n")), true, {{40, 2}});
    QList<int> parts;
    QVERIFY(d->Validate([&parts](int Done, int Total) { parts << Done * 100 / Total; }));
    // Told part after part (of about as many counts each), to the end.
    QVERIFY(parts.size() > 1);
    QVERIFY(std::is_sorted(parts.cbegin(), parts.cend()));
    QCOMPARE(parts.last(), 100);

    // What each product and lot holds, and at what cost.
    QCOMPARE(stock(30), 25.0);
    QCOMPARE(stock(32), 0.0);
    QCOMPARE(stock(-77), 15.0); // 9 counted, 6 entered after
    QCOMPARE(stock(34), 5.0);
    QCOMPARE(stock(40), 3.0);
    QCOMPARE(
        rows(QStringLiteral("SELECT LOT, STOCK, CMUP FROM LOTS WHERE PRODUIT=40 AND LOT<>0 ORDER BY LOT")),
        QStringList({QStringLiteral("1 0 4"), QStringLiteral("2 3 4")}));
    // The count day's movements: exits of the difference, entries at the day's average cost (lot
    // 2 has none: the product's), the later day valued again from the count.
    QCOMPARE(rows(QStringLiteral("SELECT PRODUIT, LOT, ENTREES, SORTIES, VALENTREES, STOCK, CMUP FROM "
                                 "INPUTOUTPUT WHERE OPDATE>='%1' ORDER BY PRODUIT, LOT, OPDATE")
                      .arg(at)),
             QStringList({QStringLiteral("-77 0 5 0 15 9 3"), QStringLiteral("-77 0 6 0 30 15 3.8"),
                          QStringLiteral("30 0 0 5 0 25 2"), QStringLiteral("32 0 0 10 0 0 1"),
                          QStringLiteral("40 1 0 7 0 0 4"), QStringLiteral("40 2 3 0 12 3 4")}));
    QCOMPARE(
        rows(QStringLiteral("SELECT PRODUIT, LOT, ECART, COUT FROM ECARTS_INVENTAIRE ORDER BY 1, 2")),
        QStringList({QStringLiteral("-77 0 5 3"), QStringLiteral("30 0 -3 -"), QStringLiteral("32 0 -10 -"),
                     QStringLiteral("40 1 -7 -"), QStringLiteral("40 2 3 4")}));
    QCOMPARE(
        rows(QStringLiteral("SELECT PRODUIT, LOT, VALID, QTE FROM STOCKINIT ORDER BY 1, 2")),
        QStringList({QStringLiteral("-77 0 1 9"), QStringLiteral("30 0 1 25"), QStringLiteral("32 0 1 0"),
                     QStringLiteral("34 0 1 5"), QStringLiteral("40 1 1 0"), QStringLiteral("40 2 1 3")}));
    // The list was not read again: a row shows what is stored once it is reached, frozen.
    QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), -77));
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("VALID"))->AsInteger(), 1);
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 9.0);
    QVERIFY(!d->WriteCount(1.0, QString()));
    QVERIFY(d->Inventaire->Locate(QStringLiteral("PRODUIT"), 32));
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 0.0);
    QCOMPARE(d->Inventaire->FieldByName(QStringLiteral("VALID"))->AsInteger(), 1);

    // Cancelled: every movement, stock and cost as before, the counts open again.
    d->Unvalidate();
    QCOMPARE(rows(stocks), stocksBefore);
    QCOMPARE(rows(held), heldBefore);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM ECARTS_INVENTAIRE")), 0);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM STOCKINIT WHERE VALID=0")), 6);
    // And validated again, as the first time.
    d->Validate();
    QCOMPARE(stock(-77), 15.0);
    QCOMPARE(stock(40), 3.0);
}

// A count above the book stock of a lot that has no cost of its own on the count day enters at the
// product's cost: the one the product has when none of its other lots moves, else the one it has
// once they have moved (the card's stale cost of 9 is never taken then).
void TestInventory::entryWithoutCostTakesTheProductCost_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("counts");          // "lot:count" of product 41
    QTest::addColumn<QStringList>("moved");       // its day rows: LOT ENTREES SORTIES VALENTREES STOCK CMUP
    QTest::addColumn<QStringList>("differences"); // LOT ECART COUT
    const QString product = QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, RECEP, LOT) VALUES (41, 'LOT', 'Par lot', 1, 2.5, "
        "1, 1)");
    QTest::newRow("never moved, alone")
        << QStringList{product} << QStringLiteral("0:4") << QStringList{QStringLiteral("0 4 0 10 4 2.5")}
        << QStringList{QStringLiteral("0 4 2.5")};
    QTest::newRow("two lots without cost, nothing else moves")
        << QStringList{product,
                       QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (41, 2, 'L-2')")}
        << QStringLiteral("0:4 2:2")
        << QStringList{QStringLiteral("0 4 0 10 4 2.5"), QStringLiteral("2 2 0 5 2 2.5")}
        << QStringList{QStringLiteral("0 4 2.5"), QStringLiteral("2 2 2.5")};
    QTest::newRow("beside a lot that moves")
        << QStringList{product,
                       QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (41, 1, 'L-1')"),
                       QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (41, 2, 'L-2')"),
                       QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(41, 1, NULL, '%1', 7, 4)"),
                       QStringLiteral("UPDATE PRODUITS SET CMUP = 9 WHERE CODE = 41")}
        << QStringLiteral("1:5 2:3")
        << QStringList{QStringLiteral("1 0 2 0 5 4"), QStringLiteral("2 3 0 12 3 4")}
        << QStringList{QStringLiteral("1 -2 -"), QStringLiteral("2 3 4")};
}

void TestInventory::entryWithoutCostTakesTheProductCost()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, counts);
    QFETCH(QStringList, moved);
    QFETCH(QStringList, differences);
    const QString at = day.toString(Qt::ISODate);
    // %1: ten days before the count.
    for (QString sql : setup)
        QVERIFY2(f->exec(sql.replace(QStringLiteral("%1"), day.addDays(-10).toString(Qt::ISODate))),
                 qPrintable(sql));
    for (const QString &c : counts.split(u' '))
        QVERIFY(f->exec(
            QStringLiteral("INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1) VALUES (41, '%1', %2, %3)")
                .arg(at, c.section(u':', 0, 0), c.section(u':', 1, 1))));
    d->PrepareInventaire();
    QVERIFY(d->Validate());
    QCOMPARE(rows(QStringLiteral("SELECT LOT, ENTREES, SORTIES, VALENTREES, STOCK, CMUP FROM INPUTOUTPUT "
                                 "WHERE PRODUIT=41 AND OPDATE='%1' ORDER BY LOT")
                      .arg(at)),
             moved);
    QCOMPARE(
        rows(QStringLiteral("SELECT LOT, ECART, COUT FROM ECARTS_INVENTAIRE WHERE PRODUIT=41 ORDER BY LOT")),
        differences);
}

// The days after the count date follow the stock the count leaves, each valued again from the end of
// the day before: the stock runs on by the day's movements, and a later entry is averaged in at the
// stock then held (or sets the cost once there was none). Products with and without lots, a later
// entry or none, a count that moves nothing; the same whether the window validates the date in parts
// or the database in one call, and cancelling gives every row back.
void TestInventory::laterDaysFollowTheCount_data()
{
    // 0: the window, in parts; 1: one call; 2: validated, cancelled and validated again in one
    // transaction, whose moves gathered by the first two calls must not reach the third.
    QTest::addColumn<int>("how");
    QTest::newRow("the window, in parts") << 0;
    QTest::newRow("one call") << 1;
    QTest::newRow("validated again in one transaction") << 2;
}

void TestInventory::laterDaysFollowTheCount()
{
    QFETCH(int, how);
    // Days as offsets from the count date.
    const auto at = [this](int offset) { return day.addDays(offset).toString(Qt::ISODate); };
    const auto move = [&](int p, int l, int offset, const QString &q) {
        return QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(%1, %2, NULL, '%3', %4)")
            .arg(p)
            .arg(l)
            .arg(at(offset), q);
    };
    const auto product = [](int p, int lot) {
        return QStringLiteral(
                   "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, RECEP, LOT) VALUES (%1, 'T%1', "
                   "'Test %1', 1, 2.5, 1, %2)")
            .arg(p)
            .arg(lot);
    };
    const QStringList setup{
        // Sold on the count day, sold and bought again after it.
        product(51, 0), move(51, 0, -10, QStringLiteral("10, 2")), move(51, 0, 0, QStringLiteral("-1")),
        move(51, 0, 1, QStringLiteral("-3")), move(51, 0, 2, QStringLiteral("5, 4")),
        move(51, 0, 3, QStringLiteral("-2")),
        // Counted to nothing: the later entry sets the cost.
        product(52, 0), move(52, 0, -10, QStringLiteral("4, 3")), move(52, 0, 2, QStringLiteral("2, 6")),
        // By lot: lot 1 moves out, lot 2 (no cost on the count day) enters at the product's.
        product(53, 1), QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (53, 1, 'L-1')"),
        QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (53, 2, 'L-2')"),
        move(53, 1, -10, QStringLiteral("7, 4")), move(53, 1, 1, QStringLiteral("-2")),
        move(53, 2, 1, QStringLiteral("3, 5")), move(53, 2, 4, QStringLiteral("-1")),
        // Counted above its book stock, emptied and bought again after.
        product(54, 0), move(54, 0, -10, QStringLiteral("5, 1")), move(54, 0, 1, QStringLiteral("-5")),
        move(54, 0, 2, QStringLiteral("-1")), move(54, 0, 3, QStringLiteral("6, 2")),
        // Counted as it stands.
        product(55, 0), move(55, 0, -10, QStringLiteral("3, 2")), move(55, 0, 1, QStringLiteral("-1")),
        // Bought only after the count date.
        product(56, 0), move(56, 0, 1, QStringLiteral("4, 3"))};
    for (const QString &sql : setup)
        QVERIFY2(f->exec(sql), qPrintable(sql));
    for (const QString &c : {QStringLiteral("51:0:6"), QStringLiteral("52:0:0"), QStringLiteral("53:1:2"),
                             QStringLiteral("53:2:1"), QStringLiteral("54:0:8"), QStringLiteral("55:0:3"),
                             QStringLiteral("56:0:1")})
        QVERIFY(f->exec(
            QStringLiteral("INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1) VALUES (%1, '%2', %3, %4)")
                .arg(c.section(u':', 0, 0), at(0), c.section(u':', 1, 1), c.section(u':', 2, 2))));
    const QString days =
        QStringLiteral(
            "SELECT PRODUIT, LOT, DATEDIFF(DAY FROM CAST('%1' AS DATE) TO OPDATE), ENTREES, SORTIES, "
            "VALENTREES, "
            "STOCK, CMUP FROM INPUTOUTPUT WHERE PRODUIT BETWEEN 51 AND 56 ORDER BY PRODUIT, LOT, OPDATE")
            .arg(at(0));
    const QString held = QStringLiteral(
        "SELECT CAST('P' AS VARCHAR(1)), CODE, 0, STOCK, CMUP FROM PRODUITS WHERE CODE BETWEEN 51 AND 56 "
        "UNION ALL SELECT 'L', PRODUIT, LOT, STOCK, CMUP FROM LOTS WHERE PRODUIT BETWEEN 51 AND 56 "
        "ORDER BY 1, 2, 3");
    const QStringList daysBefore = rows(days), heldBefore = rows(held);

    if (how == 0) {
        d->PrepareInventaire();
        QVERIFY(d->Validate());
    } else if (how == 1) {
        QVERIFY(f->exec(QStringLiteral("EXECUTE PROCEDURE VALIDER_INVENTAIRE(0, '%1')").arg(at(0))));
    } else {
        QVERIFY(
            f->exec(QStringLiteral("EXECUTE BLOCK AS BEGIN EXECUTE PROCEDURE VALIDER_INVENTAIRE(0, '%1'); "
                                   "EXECUTE PROCEDURE DEVALIDER_INVENTAIRE('%1'); "
                                   "EXECUTE PROCEDURE VALIDER_INVENTAIRE(0, '%1'); END")
                        .arg(at(0))));
    }
    // PRODUIT LOT day ENTREES SORTIES VALENTREES STOCK CMUP
    QCOMPARE(rows(days),
             QStringList({QStringLiteral("51 0 -10 10 0 20 10 2"), QStringLiteral("51 0 0 0 4 0 6 2"),
                          QStringLiteral("51 0 1 0 3 0 3 2"),      QStringLiteral("51 0 2 5 0 20 8 3.25"),
                          QStringLiteral("51 0 3 0 2 0 6 3.25"),   QStringLiteral("52 0 -10 4 0 12 4 3"),
                          QStringLiteral("52 0 0 0 4 0 0 3"),      QStringLiteral("52 0 2 2 0 12 2 6"),
                          QStringLiteral("53 1 -10 7 0 28 7 4"),   QStringLiteral("53 1 0 0 5 0 2 4"),
                          QStringLiteral("53 1 1 0 2 0 0 4"),      QStringLiteral("53 2 0 1 0 5 1 5"),
                          QStringLiteral("53 2 1 3 0 15 4 5"),     QStringLiteral("53 2 4 0 1 0 3 5"),
                          QStringLiteral("54 0 -10 5 0 5 5 1"),    QStringLiteral("54 0 0 3 0 3 8 1"),
                          QStringLiteral("54 0 1 0 5 0 3 1"),      QStringLiteral("54 0 2 0 1 0 2 1"),
                          QStringLiteral("54 0 3 6 0 12 8 1.75"),  QStringLiteral("55 0 -10 3 0 6 3 2"),
                          QStringLiteral("55 0 1 0 1 0 2 2"),      QStringLiteral("56 0 0 1 0 3 1 3"),
                          QStringLiteral("56 0 1 4 0 12 5 3")}));
    QCOMPARE(rows(held),
             QStringList(
                 {QStringLiteral("L 51 0 6 3.25"), QStringLiteral("L 52 0 2 6"), QStringLiteral("L 53 0 0 -"),
                  QStringLiteral("L 53 1 0 4"), QStringLiteral("L 53 2 3 5"), QStringLiteral("L 54 0 8 1.75"),
                  QStringLiteral("L 55 0 2 2"), QStringLiteral("L 56 0 5 3"), QStringLiteral("P 51 0 6 3.25"),
                  QStringLiteral("P 52 0 2 6"), QStringLiteral("P 53 0 3 5"), QStringLiteral("P 54 0 8 1.75"),
                  QStringLiteral("P 55 0 2 2"), QStringLiteral("P 56 0 5 3")}));
    QCOMPARE(
        rows(QStringLiteral("SELECT PRODUIT, LOT, ECART, COUT FROM ECARTS_INVENTAIRE ORDER BY 1, 2")),
        QStringList({QStringLiteral("51 0 -3 -"), QStringLiteral("52 0 -4 -"), QStringLiteral("53 1 -5 -"),
                     QStringLiteral("53 2 1 5"), QStringLiteral("54 0 3 1"), QStringLiteral("56 0 1 3")}));

    d->Unvalidate();
    QCOMPARE(rows(days), daysBefore);
    QCOMPARE(rows(held), heldBefore);
}

// A product that no lot holds any more once counted takes the cost of its latest entry, among all its
// lots and days, as they stand once the count moved them: neither its neighbours' entries (the codes on
// either side, below zero too) nor a later sale's day count, and a later entry is valued again from the
// stock the count left first.
void TestInventory::countedToNothingTakesTheLatestEntryCost_data()
{
    QTest::addColumn<int>("counted");       // the product counted to nothing, managed by lot
    QTest::addColumn<QStringList>("moves"); // "product:lot:day:quantity[:cost]", days from the count date
    QTest::addColumn<QString>("cost");      // the counted product's cost once validated
    const QStringList neighbours{QStringLiteral("61:0:-1:4:9"), QStringLiteral("63:0:-2:3:7")};
    QTest::newRow("two entries, then sales")
        << 62
        << (neighbours + QStringList{QStringLiteral("62:0:-10:10:2"), QStringLiteral("62:0:-5:5:4"),
                                     QStringLiteral("62:0:-3:-6"), QStringLiteral("62:0:-1:-2")})
        << QStringLiteral("2.6666666666666665");
    QTest::newRow("entries only before its neighbours'")
        << 62 << (neighbours + QStringList{QStringLiteral("62:0:-30:2:5"), QStringLiteral("62:0:-20:-1")})
        << QStringLiteral("5");
    QTest::newRow("entered and emptied after the count date")
        << 62
        << (neighbours + QStringList{QStringLiteral("62:0:-10:10:2"), QStringLiteral("62:0:2:3:6"),
                                     QStringLiteral("62:0:3:-3")})
        << QStringLiteral("6");
    QTest::newRow("the latest entry in another lot")
        << 62
        << (neighbours + QStringList{QStringLiteral("62:1:-8:2:3"), QStringLiteral("62:2:-4:1:5"),
                                     QStringLiteral("62:1:-2:-1")})
        << QStringLiteral("5");
    QTest::newRow("codes below zero")
        << -62
        << QStringList{QStringLiteral("-63:0:-1:4:9"), QStringLiteral("-61:0:-2:3:7"),
                       QStringLiteral("-62:0:-6:4:1.5"), QStringLiteral("-62:0:-4:-1")}
        << QStringLiteral("1.5");
}

void TestInventory::countedToNothingTakesTheLatestEntryCost()
{
    QFETCH(int, counted);
    QFETCH(QStringList, moves);
    QFETCH(QString, cost);
    const QString at = day.toString(Qt::ISODate);
    for (const QString &m : moves) {
        const QStringList v = m.split(u':');
        if (!f->count(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE CODE=%1").arg(v[0])))
            QVERIFY(f->exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, RECEP, LOT) "
                                           "VALUES (%1, 'T%1', 'Test %1', 1, 8.5, 1, %2)")
                                .arg(v[0])
                                .arg(v[0].toInt() == counted ? 1 : 0)));
        if (!f->count(
                QStringLiteral("SELECT COUNT(*) FROM LOTS WHERE PRODUIT=%1 AND LOT=%2").arg(v[0], v[1])))
            QVERIFY(f->exec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (%1, %2, 'L-%2')")
                                .arg(v[0], v[1])));
        QVERIFY(f->exec(QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(%1, %2, NULL, '%3', %4)")
                            .arg(v[0], v[1], day.addDays(v[2].toInt()).toString(Qt::ISODate),
                                 v.size() > 4 ? v[3] + QStringLiteral(", ") + v[4] : v[3])));
    }
    // Every lot of the product counted to nothing, its neighbours counted as they stand.
    QVERIFY(f->exec(QStringLiteral("INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1) SELECT PRODUIT, '%1', "
                                   "LOT, IIF(PRODUIT = %2, 0, STOCK) FROM LOTS WHERE ABS(PRODUIT) BETWEEN 61 "
                                   "AND 63")
                        .arg(at)
                        .arg(counted)));
    const QString neighbours = QStringLiteral("SELECT CODE, STOCK, CMUP FROM PRODUITS WHERE ABS(CODE) "
                                              "BETWEEN 61 AND 63 AND CODE <> %1 ORDER BY CODE")
                                   .arg(counted);
    const QStringList neighboursBefore = rows(neighbours);
    d->PrepareInventaire();
    QVERIFY(d->Validate());
    QCOMPARE(rows(QStringLiteral("SELECT STOCK, CMUP FROM PRODUITS WHERE CODE=%1").arg(counted)),
             QStringList{QStringLiteral("0 ") + cost});
    QCOMPARE(rows(neighbours), neighboursBefore);
}

void TestInventory::boundTeam()
{
    // The administrator is never bound; the right binds the others to the second team.
    const bool kept = RightBit(Rights::InventorySecondTeam);
    RightsV1[10] = true;
    QCOMPARE(TInventaireData::BoundTeam(), 0);
    const int user = UserCode;
    UserCode = 2;
    QCOMPARE(TInventaireData::BoundTeam(), 2);
    UserCode = user;
    RightsV1[10] = kept;
}

QTEST_MAIN(TestInventory)
#include "tst_inventory.moc"
