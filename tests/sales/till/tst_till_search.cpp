// The ticket search by number and the held-ticket file; the search list typed through the main
// window: operator.tst_till_room.

#include "TillFixture.h"

#include "sales/till/VAC_Find.h"

#include <QFileInfo>

#include <sys/stat.h>

class TstTillSearch : public QObject
{
    Q_OBJECT

private slots:
    // A number missing from the open fiscal year begins a new ticket.
    void unknownNumber()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        till->LoadByNumber(42);
        QCOMPARE(till->Data->VC->State(), dsInsert);
        QVERIFY(till->Data->VC->FieldByName(QStringLiteral("TTABLE"))->IsNull());
        QVERIFY(!till->Data->F10C);
    }

    // The held-ticket list lives in the user's own data folder, created empty at start.
    void heldTicketFile()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 2);
        QVERIFY(till);
        QVERIFY(till->TempoFile.startsWith(fx.work.path()));
        QVERIFY(till->TempoFile.endsWith(QStringLiteral("/2-.xml")));
        QVERIFY(QFile::exists(till->TempoFile));
        QVERIFY(till->Data->Instances->Active());
        QCOMPARE(till->Data->Instances->RecordCount(), 0);
    }

    // Something else put in the held-ticket file's place (the folder is the user's): the
    // till opens at once with an empty list, in a file of its own; a linked file is never
    // written through.
    void plantedHeldTicketFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to another file") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("not a data file") << "text";
    }
    void plantedHeldTicketFile()
    {
        QFETCH(QString, kind);
        TillFixture fx;
        QVERIFY(fx.ok);
        const QString held = TVAC::HeldTicketsFile(2);
        const QString victim = fx.work.filePath(QStringLiteral("victime.txt"));
        {
            QFile v(victim);
            QVERIFY(v.open(QIODevice::WriteOnly));
            v.write("à garder");
        }
        QFile::remove(held);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(victim, held));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(fx.work.filePath(QStringLiteral("absent.xml")), held));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(held).constData(), 0600), 0);
        else
            QVERIFY(QFile::copy(victim, held));
        auto till = openTill(fx, 2);
        QVERIFY(till);
        QCOMPARE(till->TempoFile, held);
        QVERIFY(till->Data->Instances->Active());
        QCOMPARE(till->Data->Instances->RecordCount(), 0);
        const QFileInfo info(held);
        QVERIFY(info.isFile() && !info.isSymLink());
        QVERIFY(!QFileInfo::exists(fx.work.filePath(QStringLiteral("absent.xml"))));
        QFile v(victim);
        QVERIFY(v.open(QIODevice::ReadOnly));
        QCOMPARE(v.readAll(), QByteArray("à garder"));
    }
};

QTEST_MAIN(TstTillSearch)
#include "tst_till_search.moc"
