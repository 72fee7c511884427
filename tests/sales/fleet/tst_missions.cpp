// Missions and mission invoices on a real folder: numbering and keys, the missions that join
// and leave an invoice through the database's procedure, and a mission invoiced meanwhile on
// another workstation.

#include "tests/sales/fleet/FleetFixture.h"
#include "core/session/OptionNames.h"

#include "components/qoDataSet.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "platform/data/Field.h"
#include "sales/fleet/DataFTPM.h"
#include "sales/fleet/DataMissions.h"

#include <QFile>
#include <QSqlError>
#include <QtTest>

class TestMissions : public QObject
{
    Q_OBJECT
    std::unique_ptr<FleetFixture> f;
    QString day;

    void mission(int code, int client, int nature = 0, const QString &facture = QStringLiteral("NULL"),
                 double puht = 100)
    {
        QVERIFY(
            f->exec(QStringLiteral(
                        "INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, NATURE, OPDATE, CLIENT, "
                        "ITINERAIRE, PRODUIT, PUHT, TTVA, FACTURE) VALUES (%1, %2, %1, %3, '%4', %5, 0, 0, "
                        "%6, 0, %7)")
                        .arg(code)
                        .arg(OpenFiscalYear())
                        .arg(nature)
                        .arg(day)
                        .arg(client)
                        .arg(puht)
                        .arg(facture)));
    }
    int facturedOn(int missionCode)
    {
        const QVariant v =
            f->value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=%1").arg(missionCode));
        return v.isNull() ? 0 : v.toInt();
    }
    // A stored invoice of the open year for Client.
    void invoice(int code, int client)
    {
        QVERIFY(f->exec(
            QStringLiteral("INSERT INTO FACTURE (CODE, NATURE, PREFIXE, NUMERO, CLIENT, OPDATE) VALUES "
                           "(%1, 1, %2, %1, %3, '%4')")
                .arg(code)
                .arg(OpenFiscalYear())
                .arg(client)
                .arg(day)));
    }

private slots:
    void init()
    {
        f = std::make_unique<FleetFixture>();
        f->signIn();
        day = WorkingDate().toString(Qt::ISODate);
        for (int c : {10, 11})
            QVERIFY(f->exec(
                QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (%1, 'C%1', "
                               "'Client %1', 1)")
                    .arg(c)));
    }
    void cleanup() { f.reset(); }

    // The first mission of a year is numbered 1 and keyed -2147483647; a typed number below 2
    // is stored as 1.
    void missionNumbers_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -3 << 1;
        QTest::newRow("typed") << 7 << 7;
    }
    void missionNumbers()
    {
        QFETCH(int, typed);
        QFETCH(int, stored);
        TMissionsData d;
        d.OpenBE();
        QCOMPARE(TMissionsData::NextNUMERO(), 1);
        d.Missions->Append();
        d.Missions->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(10);
        d.Missions->FieldByName(QStringLiteral("ITINERAIRE"))->setAsInteger(0);
        d.Missions->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(0);
        d.PostMission(typed);
        QCOMPARE(f->value(QStringLiteral("SELECT NUMERO FROM MISSIONS")).toInt(), stored);
        QCOMPARE(f->value(QStringLiteral("SELECT CODE FROM MISSIONS")).toInt(), -2147483647);
        QCOMPARE(f->value(QStringLiteral("SELECT PREFIXE FROM MISSIONS")).toInt(), OpenFiscalYear());
    }

    // A new mission or invoice saved without the post action (the operator moved away from it)
    // still gets the next number of its year.
    void savedByMovingAwayNumbered()
    {
        mission(1, 10);
        invoice(40, 10);
        TMissionsData m;
        m.OpenBE();
        m.Missions->Append();
        for (const char *n : {"CLIENT", "ITINERAIRE", "PRODUIT"})
            m.Missions->FieldByName(QString::fromLatin1(n))->setAsInteger(n[0] == 'C' ? 10 : 0);
        m.Missions->First();
        QCOMPARE(f->value(QStringLiteral("SELECT MAX(NUMERO) FROM MISSIONS")).toInt(), 2);
        TFTPMData d;
        d.OpenBL();
        d.Facture->Append();
        d.Facture->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(10);
        d.Facture->First();
        QCOMPARE(f->value(QStringLiteral("SELECT NUMERO FROM FACTURE WHERE CODE<>40")).toInt(), 41);
    }

    // Missions and invoices are dated within the open fiscal year: a date typed outside it is
    // moved to the nearer end.
    void datesHeldInTheYear()
    {
        TMissionsData m;
        m.OpenBE();
        m.Missions->Append();
        TField *date = m.Missions->FieldByName(QStringLiteral("OPDATE"));
        date->setAsDateTime(QDateTime(FiscalYearEnd().addDays(40), QTime()));
        QCOMPARE(date->AsDateTime().date(), FiscalYearEnd());
        m.Missions->Cancel();
        TFTPMData d;
        d.OpenBL();
        d.Facture->Append();
        date = d.Facture->FieldByName(QStringLiteral("OPDATE"));
        date->setAsDateTime(QDateTime(FiscalYearStart().addDays(-3), QTime()));
        QCOMPARE(date->AsDateTime().date(), FiscalYearStart());
        d.Facture->Cancel();
    }

    // A mission first saved in another year keeps its series when changed.
    void prefixKept()
    {
        mission(5, 10);
        QVERIFY(f->exec(QStringLiteral("UPDATE MISSIONS SET PREFIXE=2019 WHERE CODE=5")));
        TMissionsData d;
        d.OpenBE();
        QVERIFY(d.Missions->Locate(QStringLiteral("CODE"), 5));
        d.PostMission(9);
        QCOMPARE(f->value(QStringLiteral("SELECT PREFIXE FROM MISSIONS WHERE CODE=5")).toInt(), 2019);
        QCOMPARE(f->value(QStringLiteral("SELECT NUMERO FROM MISSIONS WHERE CODE=5")).toInt(), 9);
    }

    // A new invoice is numbered 1 and keyed -2147483647 before any mission joins it, so that
    // "Tout facturer" never attaches missions to invoice 0; missions not billable or already
    // invoiced stay where they are.
    void invoiceAllOnNewInvoice()
    {
        invoice(50, 10);
        mission(1, 10);
        mission(2, 10, 1);
        mission(3, 10, 0, QStringLiteral("50"));
        mission(4, 11);
        TFTPMData d;
        d.OpenBL();
        d.Facture->Append();
        d.Facture->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(10);
        QCOMPARE(TFTPMData::NumeroMax(), 51);
        d.OpenMissions();
        QCOMPARE(d.Missions->RecordCount(), 1);
        QVERIFY(d.InvoiceAll());
        const int code = d.Facture->FieldByName(QStringLiteral("CODE"))->AsInteger();
        QCOMPARE(code, 51);
        QCOMPARE(facturedOn(1), code);
        QCOMPARE(facturedOn(2), 0);
        QCOMPARE(facturedOn(3), 50);
        QCOMPARE(facturedOn(4), 0);
        QCOMPARE(d.DF->RecordCount(), 1);
        QCOMPARE(d.Facture->FieldByName(QStringLiteral("HT"))->AsFloat(), 100.0);
    }

    void firstInvoiceKey()
    {
        TFTPMData d;
        d.OpenBL();
        QCOMPARE(TFTPMData::NumeroMax(), 1);
        d.Facture->Append();
        d.Facture->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(10);
        d.PostHeader(0);
        QCOMPARE(f->value(QStringLiteral("SELECT CODE FROM FACTURE")).toInt(), -2147483647);
        QCOMPARE(f->value(QStringLiteral("SELECT NUMERO FROM FACTURE")).toInt(), 1);
    }

    // One mission in, then out; removing all releases every mission of the invoice.
    void oneMissionInAndOut()
    {
        invoice(60, 10);
        mission(1, 10);
        mission(2, 10);
        TFTPMData d;
        d.OpenBL();
        QVERIFY(d.Facture->Locate(QStringLiteral("CODE"), 60));
        d.OpenMissions();
        QVERIFY(d.Missions->Locate(QStringLiteral("CODE"), 2));
        QVERIFY(d.InvoiceMission());
        QCOMPARE(facturedOn(2), 60);
        QCOMPARE(facturedOn(1), 0);
        QCOMPARE(d.Missions->RecordCount(), 1);
        QCOMPARE(d.DF->RecordCount(), 1);
        QVERIFY(d.DeleteLine());
        QCOMPARE(facturedOn(2), 0);
        QCOMPARE(d.DF->RecordCount(), 0);
        QVERIFY(d.InvoiceAll());
        QCOMPARE(d.DF->RecordCount(), 2);
        QVERIFY(d.DeleteAllDetails());
        QCOMPARE(facturedOn(1), 0);
        QCOMPARE(facturedOn(2), 0);
    }

    // A mission invoiced meanwhile from another connection is refused with its own message
    // and stays on the other invoice; so are a mission not billable and one of another customer.
    void invoicedElsewhereRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("invoiced on another workstation") << "UPDATE MISSIONS SET FACTURE=71 WHERE CODE=1";
        QTest::newRow("marked not billable") << "UPDATE MISSIONS SET NATURE=1 WHERE CODE=1";
        QTest::newRow("moved to another customer") << "UPDATE MISSIONS SET CLIENT=11 WHERE CODE=1";
    }
    void invoicedElsewhereRefused()
    {
        QFETCH(QString, meanwhile);
        invoice(70, 10);
        invoice(71, 10);
        mission(1, 10);
        TFTPMData d;
        d.OpenBL();
        QVERIFY(d.Facture->Locate(QStringLiteral("CODE"), 70));
        d.OpenMissions();
        QVERIFY(d.Missions->Locate(QStringLiteral("CODE"), 1));
        QVERIFY(f->exec(meanwhile)); // the test's own connection: another workstation
        const QVariant before = f->value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=1"));
        QVERIFY(!d.InvoiceMission());
        QCOMPARE(f->value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=1")), before);
        QVERIFY2(d.Refusal.startsWith(QStringLiteral("Cette mission ne peut pas être ajoutée à la facture.")),
                 qPrintable(d.Refusal));
        // The next call that goes through leaves no refusal behind.
        QVERIFY(
            f->exec(QStringLiteral("UPDATE MISSIONS SET FACTURE=NULL, NATURE=0, CLIENT=10 WHERE CODE=1")));
        d.OpenMissions();
        QVERIFY(d.Missions->Locate(QStringLiteral("CODE"), 1));
        QVERIFY(d.InvoiceMission());
        QCOMPARE(d.Refusal, QString());
    }
    // Missions and mission invoices carry no edit lock: with the company's option that lets
    // users change only their own documents, another user's mission and invoice still change.
    void creatorOnlyOptionLocksNothing()
    {
        mission(1, 10);
        invoice(90, 10);
        QVERIFY(f->exec(QStringLiteral("UPDATE MISSIONS SET COMMERCIAL=2")));
        QVERIFY(f->exec(QStringLiteral("UPDATE FACTURE SET COMMERCIAL=2")));
        const bool before = OptTypeGest[Gest::CreatorOnlyEdits];
        OptTypeGest[Gest::CreatorOnlyEdits] = true;
        QVERIFY(IsOthersDocument(2));
        TMissionsData m;
        m.OpenBE();
        QVERIFY(m.Missions->Locate(QStringLiteral("CODE"), 1));
        m.Missions->Edit();
        m.Missions->FieldByName(QStringLiteral("PUHT"))->setAsFloat(120);
        m.PostMission(4);
        QCOMPARE(f->value(QStringLiteral("SELECT PUHT FROM MISSIONS WHERE CODE=1")).toDouble(), 120.0);
        TFTPMData d;
        d.OpenBL();
        QVERIFY(d.Facture->Locate(QStringLiteral("CODE"), 90));
        d.Facture->Edit();
        d.Facture->FieldByName(QStringLiteral("INFOS"))->setAsString(QStringLiteral("Modifiée"));
        d.PostHeader(0);
        d.OpenMissions();
        QVERIFY(d.InvoiceAll());
        OptTypeGest[Gest::CreatorOnlyEdits] = before;
        QCOMPARE(f->value(QStringLiteral("SELECT INFOS FROM FACTURE WHERE CODE=90")).toString(),
                 QStringLiteral("Modifiée"));
        QCOMPARE(facturedOn(1), 90);
    }

    // A mission's price changed on the invoice's grid is saved at once and the invoice's totals
    // are read again.
    void missionChangedOnTheInvoice()
    {
        invoice(95, 10);
        mission(1, 10, 0, QStringLiteral("95"));
        mission(2, 10, 0, QStringLiteral("95"));
        TFTPMData d;
        d.OpenBL();
        QVERIFY(d.Facture->Locate(QStringLiteral("CODE"), 95));
        d.OpenDF();
        d.RefreshFacture();
        QCOMPARE(d.Facture->FieldByName(QStringLiteral("HT"))->AsFloat(), 200.0);
        QVERIFY(d.DF->Locate(QStringLiteral("CODE"), 2));
        d.DF->Edit();
        d.DF->FieldByName(QStringLiteral("PUHT"))->setAsFloat(150);
        d.DF->Post();
        QCOMPARE(f->value(QStringLiteral("SELECT PUHT FROM MISSIONS WHERE CODE=2")).toDouble(), 150.0);
        QCOMPARE(f->value(QStringLiteral("SELECT HT FROM FACTURE WHERE CODE=95")).toDouble(), 250.0);
        QCOMPARE(d.Facture->FieldByName(QStringLiteral("HT"))->AsFloat(), 250.0);
    }

    // The finders' templates beside the program accept their criteria: the missions of the
    // year for one customer, not billable ones left out; the mission invoices holding a route.
    void finderTemplates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("missions of a customer") << "QF/Missions.sql"
                                                << "CLIENT" << 10 << QList<int>{1, 3};
        QTest::newRow("invoices by route") << "QF/FCC - 1.sql"
                                           << "ITINERAIRE" << 4 << QList<int>{80};
    }
    void finderTemplates()
    {
        QFETCH(QString, file);
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(QList<int>, codes);
        invoice(80, 10);
        invoice(81, 10);
        mission(1, 10);
        mission(2, 10, 1);
        mission(3, 10, 0, QStringLiteral("80"));
        mission(4, 11, 0, QStringLiteral("81"));
        QVERIFY(f->exec(QStringLiteral("UPDATE MISSIONS SET ITINERAIRE=4 WHERE CODE=3")));
        QFile t(ExeFolder + file);
        QVERIFY2(t.open(QIODevice::ReadOnly), qPrintable(t.fileName()));
        QStringList lines = QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'));
        const auto criterion = [](const QString &n, TFieldType type, const QVariant &v,
                                  const QString &def = {}) {
            TCriterion c;
            c.Name = n;
            c.DataType = type;
            c.Value = v;
            c.Text = v.toString();
            c.Default = def;
            return c;
        };
        TCriteria criteria{criterion(QStringLiteral("DEBUT"), ftDate, FiscalYearStart()),
                           criterion(QStringLiteral("FIN"), ftDate, FiscalYearEnd()),
                           criterion(QStringLiteral("NATURE"), ftInteger, 0, QStringLiteral("0")),
                           criterion(QStringLiteral("PREFIXE"), ftInteger, QVariant()),
                           criterion(QStringLiteral("NUMERO"), ftInteger, QVariant())};
        // Every criterion of the finders' records; the one of the row is set.
        for (const char *n : {"ITINERAIRE", "CLIENT", "CHAUFFEUR", "MATRICULE", "PT", "PRODUIT", "TC"})
            criteria << criterion(QString::fromLatin1(n), ftInteger,
                                  field == QLatin1String(n) ? QVariant(value) : QVariant());
        TSqlParams params;
        ApplyCriteria(criteria, lines, params);
        QSqlDatabase db = f->fx->folder.open();
        QSqlQuery q(db);
        QVERIFY2(q.prepare(lines.join(QLatin1Char('\n'))), qPrintable(lines.join(QLatin1Char('\n'))));
        for (const TSqlParam &p : params)
            q.bindValue(QLatin1Char(':') + p.Name, p.Value);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QList<int> found;
        while (q.next())
            found << q.value(0).toInt();
        std::sort(found.begin(), found.end());
        QCOMPARE(found, codes);
    }
};

QTEST_MAIN(TestMissions)
#include "tst_missions.moc"
