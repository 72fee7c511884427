// The five fleet lists on a real folder: keys of new rows, driver numbers, blank labels,
// tariff thresholds and route prices, read back from the database after each save.

#include "tests/sales/fleet/FleetFixture.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "platform/data/Field.h"
#include "sales/fleet/Chauffeurs.h"
#include "sales/fleet/Flotte.h"
#include "sales/fleet/Parcours.h"
#include "sales/fleet/TC.h"

#include <QtTest>

namespace
{
// Fills what each list requires of a new row.
void fillRow(const QString &Table, TDataSet *X, const QString &Label)
{
    // Drivers get both a name and a number here: while the company's code format is 0, a driver
    // left without a number is refused, so a row with only a name might not post. The number is
    // the label in capitals, "Nouveau" giving "NOUVEAU".
    if (Table == QLatin1String("CHAUFFEURS")) {
        X->FieldByName(QStringLiteral("NAME"))->setAsString(Label);
        X->FieldByName(QStringLiteral("CODE_TIERS"))->setAsString(Label.toUpper());
    } else if (Table == QLatin1String("ITINERAIRE")) {
        // A route has no label typed in. Its LIBELLE is built from the two places when it is
        // saved, so "Alger" here ends up as "Alger->Oran", which routePrices reads back.
        X->FieldByName(QStringLiteral("ORIGINE"))->setAsString(Label);
        X->FieldByName(QStringLiteral("DESTINATION"))->setAsString(QStringLiteral("Oran"));
    } else {
        X->FieldByName(QStringLiteral("LIBELLE"))->setAsString(Label);
    }
}

// Turns a refused save into false so that a test can expect either outcome. After a refusal the
// row may still be pending in the dataset, and the caller has to cancel it before moving on.
bool posts(TDataSet *D)
{
    try {
        D->Post();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
} // namespace

// Every test works on its own folder, held by f, and follows the same path: seed rows by SQL, open
// a list by its registered name, edit through the window's datasets, then read the tables back by
// SQL. Seeding comes before opening, so that the list loads the rows.
class TestFleetLists : public QObject
{
    Q_OBJECT
    std::unique_ptr<FleetFixture> f;

    // Form must be the registered name of a list derived from TRefTableF, because the cast result
    // is used at once. The fixture has to exist first, since its constructor registers the fleet
    // windows. The caller owns the window.
    std::unique_ptr<TRefTableF> open(const QString &Form)
    {
        QWidget *w = FormRegistry::instance().create(Form, nullptr);
        std::unique_ptr<TRefTableF> r(qobject_cast<TRefTableF *>(w));
        r->show();
        // Lets the events queued by show() run before the test touches the datasets.
        QApplication::processEvents();
        return r;
    }

private slots:
    // Qt Test calls this before each data row as well as each test, so a key or number stored by
    // one row can't disturb the next.
    void init()
    {
        f = std::make_unique<FleetFixture>();
        f->signIn();
    }
    // The windows are locals of the test functions, so they are already destroyed when the folder
    // goes away here. This also runs after a failed check.
    void cleanup() { f.reset(); }

    // A new row is keyed 1 while that key is free; a clash with a listed row, or with a row
    // the list does not show (another kind of destination), takes a random key, never 2.
    void newRowKeys_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("taken"); // a row already keyed 1, or empty
        QTest::newRow("driver, free") << "TFChauffeurs"
                                      << "CHAUFFEURS"
                                      << "";
        QTest::newRow("driver, listed 1")
            << "TFChauffeurs"
            << "CHAUFFEURS"
            << "INSERT INTO CHAUFFEURS (CODE, CODE_TIERS, NAME) VALUES (1, 'X1', 'Ali')";
        QTest::newRow("vehicle, free") << "TFlotteF"
                                       << "DESTINATION"
                                       << "";
        // NATURE 0 keeps this row out of the vehicle list, whose rows have NATURE 1. The clash on
        // key 1 can therefore not be seen among the listed rows, only in the table.
        QTest::newRow("vehicle, hidden destination 1")
            << "TFlotteF"
            << "DESTINATION"
            << "INSERT INTO DESTINATION (CODE, LIBELLE, NATURE) VALUES (1, 'Atelier', 0)";
        QTest::newRow("goods, free") << "TPTF"
                                     << "PT"
                                     << "";
        QTest::newRow("goods, listed 1") << "TPTF"
                                         << "PT"
                                         << "INSERT INTO PT (CODE, LIBELLE) VALUES (1, 'Sable')";
        QTest::newRow("loading type, free") << "TTCF"
                                            << "TC"
                                            << "";
        QTest::newRow("route, free") << "TFParcours"
                                     << "ITINERAIRE"
                                     << "";
        QTest::newRow("route, listed 1")
            << "TFParcours"
            << "ITINERAIRE"
            << "INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION, RETOUR) VALUES (1, 'Alger', 'Blida', 0)";
    }
    void newRowKeys()
    {
        QFETCH(QString, form);
        QFETCH(QString, table);
        QFETCH(QString, taken);
        if (!taken.isEmpty())
            QVERIFY(f->exec(taken));
        auto w = open(form);
        w->X->Append();
        fillRow(table, w->X, QStringLiteral("Nouveau"));
        QVERIFY(posts(w->X));
        // Keys 0 and 2147483647 are left out of the count. No NATURE filter is applied, so the
        // hidden destination counts too: one key without a seeded row, two with one.
        const QList<QVariant> keys = f->column(
            QStringLiteral("SELECT CODE FROM %1 WHERE CODE NOT IN (0, 2147483647) ORDER BY CODE").arg(table));
        QCOMPARE(keys.size(), taken.isEmpty() ? 1 : 2);
        if (taken.isEmpty()) {
            QCOMPARE(keys.first().toInt(), 1);
        } else {
            // The dataset still stands on the new row after the post, so this is the key the
            // window holds. Refusing 2 rules out a "highest key plus one" scheme, and the lookup
            // in keys checks that the window and the table agree.
            const int fresh = w->X->FieldByName(QStringLiteral("CODE"))->AsInteger();
            QVERIFY(fresh != 1 && fresh != 2);
            QVERIFY(keys.contains(fresh));
        }
    }

    // Under code format 0 a driver without number is refused; above 0 the number is made.
    void driverNumbers_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("stored");
        QTest::newRow("typed by hand") << 0 << false;
        QTest::newRow("generated") << 3 << true;
    }
    void driverNumbers()
    {
        QFETCH(int, format);
        QFETCH(bool, stored);
        // The format is changed behind the program's back, after sign-in. Entreprise is closed and
        // opened again to reread it, before the driver list is opened.
        QVERIFY(f->exec(QStringLiteral("UPDATE ENTREPRISE SET FORMAT_TIERS=%1").arg(format)));
        f->fx->dm->Entreprise->Close();
        f->fx->dm->Entreprise->Open();
        auto w = open(QStringLiteral("TFChauffeurs"));
        w->X->Append();
        w->X->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Said Amrani"));
        // Blanks rather than an empty string: a number made only of spaces must count as missing.
        w->X->FieldByName(QStringLiteral("CODE_TIERS"))->setAsString(QStringLiteral("   "));
        QCOMPARE(posts(w->X), stored);
        const QVariant code =
            f->value(QStringLiteral("SELECT CODE_TIERS FROM CHAUFFEURS WHERE NAME='Said Amrani'"));
        // value() gives an invalid variant when no row matches, so this tells whether the driver
        // was stored at all, whatever its number.
        QCOMPARE(code.isValid(), stored);
        if (stored)
            QVERIFY(!code.toString().trimmed().isEmpty());
    }

    // A new number is stored trimmed and upper case; an empty answer changes nothing.
    void changeDriverNumber_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        // Only the outer spaces go; the one inside stays, so "  ab 12 " becomes "AB 12".
        QTest::newRow("lower case, spaces") << "  ab 12 "
                                            << "AB 12";
        QTest::newRow("empty") << "   "
                               << "OLD1";
    }
    void changeDriverNumber()
    {
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        QVERIFY(f->exec(
            QStringLiteral("INSERT INTO CHAUFFEURS (CODE, CODE_TIERS, NAME) VALUES (5, 'OLD1', 'Ali')")));
        auto w = open(QStringLiteral("TFChauffeurs"));
        // The answer must be queued before the click, because the fixture hands it over while the
        // question is being asked. With an empty queue the question would be declined, which is a
        // different case from answering with blanks.
        f->answers << answer;
        static_cast<TFChauffeurs *>(w.get())->GMSButton4Click();
        QCOMPARE(f->value(QStringLiteral("SELECT CODE_TIERS FROM CHAUFFEURS WHERE CODE=5")).toString(),
                 stored);
    }

    // A label made only of blanks is refused and nothing is stored.
    void blankLabelsRefused_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        // Holds a table name with its WHERE clause, appended as it stands to the counting query.
        QTest::addColumn<QString>("table");
        QTest::newRow("vehicle") << "TFlotteF"
                                 << "LIBELLE"
                                 << "DESTINATION WHERE NATURE=1";
        QTest::newRow("goods") << "TPTF"
                               << "LIBELLE"
                               << "PT WHERE CODE NOT IN (0, 2147483647)";
        QTest::newRow("loading type") << "TTCF"
                                      << "LIBELLE"
                                      << "TC WHERE CODE NOT IN (0, 2147483647)";
    }
    void blankLabelsRefused()
    {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, table);
        auto w = open(form);
        w->X->Append();
        w->X->FieldByName(field)->setAsString(QStringLiteral("    "));
        QVERIFY(!posts(w->X));
        QCOMPARE(f->value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), 0);
    }

    // The same distance twice in one loading type is refused with the threshold message;
    // in two loading types it is accepted.
    void tariffThresholds()
    {
        QVERIFY(f->exec(QStringLiteral("INSERT INTO TC (CODE, LIBELLE) VALUES (7, 'Benne')")));
        QVERIFY(f->exec(QStringLiteral("INSERT INTO TC (CODE, LIBELLE) VALUES (8, 'Plateau')")));
        auto w = open(QStringLiteral("TTCF"));
        auto *tc = static_cast<TTCF *>(w.get());
        QVERIFY(tc->X->Locate(QStringLiteral("CODE"), 7));
        // Called by hand after Locate so that the tariffs in PTC follow the loading type just
        // chosen; the next rows must fall under 7, and later under 8.
        tc->NavigatorScroll();
        // The first pass saves distance 100 at price 10, the second tries the same distance at 11.
        // The result of posts is ignored here, since the message and the stored rows are checked
        // below.
        for (int i = 0; i < 2; ++i) {
            tc->PTC->Append();
            tc->PTC->FieldByName(QStringLiteral("DISTANCE"))->setAsInteger(100);
            tc->PTC->FieldByName(QStringLiteral("PUHT"))->setAsFloat(10 + i);
            posts(tc->PTC);
        }
        // The refused tariff may still be pending, and must be dropped before the list moves to
        // another loading type.
        if (tc->PTC->State() != dsBrowse)
            tc->PTC->Cancel();
        QVERIFY(f->shown.contains(
            QStringLiteral("On ne peut pas affecter deux tarifs différents pour le même palier.")));
        QVERIFY(tc->X->Locate(QStringLiteral("CODE"), 8));
        tc->NavigatorScroll();
        tc->PTC->Append();
        tc->PTC->FieldByName(QStringLiteral("DISTANCE"))->setAsInteger(100);
        tc->PTC->FieldByName(QStringLiteral("PUHT"))->setAsFloat(12);
        QVERIFY(posts(tc->PTC));
        // One row for each loading type. Had the duplicate been stored, the column would read 7,
        // 7, 8; the price check then shows that the first tariff, 10 and not 11, was kept.
        QCOMPARE(f->column(QStringLiteral("SELECT TC FROM TARIFSTC WHERE DISTANCE=100 ORDER BY TC")),
                 (QList<QVariant>{7, 8}));
        QCOMPARE(f->value(QStringLiteral("SELECT PUHT FROM TARIFSTC WHERE TC=7")).toDouble(), 10.0);
    }

    // A price typed for a kind of goods creates its row, a change updates it, emptying it
    // deletes it; a route still being inserted is saved first, then its price written.
    void routePrices()
    {
        QVERIFY(f->exec(QStringLiteral("INSERT INTO PT (CODE, LIBELLE) VALUES (3, 'Ciment')")));
        auto w = open(QStringLiteral("TFParcours"));
        auto *p = static_cast<TFParcours *>(w.get());
        // The route is deliberately left unposted, so that the first price has to save it.
        p->X->Append();
        fillRow(QStringLiteral("ITINERAIRE"), p->X, QStringLiteral("Alger"));
        p->NavigatorScroll();
        // Finds goods 3 again before each edit, then posts the price; an invalid variant empties
        // the field instead of writing zero.
        const auto setPrice = [&](const QVariant &v) {
            QVERIFY(p->Prix->Locate(QStringLiteral("CODE"), 3));
            p->Prix->Edit();
            if (v.isValid())
                p->Prix->FieldByName(QStringLiteral("PUHT"))->setAsFloat(v.toDouble());
            else
                p->Prix->FieldByName(QStringLiteral("PUHT"))->Clear();
            p->Prix->Post();
        };
        const QString price = QStringLiteral("SELECT PUHT FROM PRIXITINERAIRE WHERE PT=3 AND ITINERAIRE=");
        setPrice(1500.0);
        // Read only after the first price, when the route has been saved and its key is the one
        // stored.
        const int route = p->X->FieldByName(QStringLiteral("CODE"))->AsInteger();
        QCOMPARE(
            f->value(QStringLiteral("SELECT LIBELLE FROM ITINERAIRE WHERE CODE=%1").arg(route)).toString(),
            QStringLiteral("Alger->Oran"));
        QCOMPARE(f->value(price + QString::number(route)).toDouble(), 1500.0);
        setPrice(1750.0);
        QCOMPARE(f->value(price + QString::number(route)).toDouble(), 1750.0);
        setPrice(QVariant());
        // An invalid variant means that no row was found, so the price row itself is gone and not
        // merely emptied.
        QVERIFY(!f->value(price + QString::number(route)).isValid());
    }
    // Pictures of the five lists for a person to look at (run under Xvfb with VORNA_SCREENS
    // set to a folder).
    void screenshots()
    {
        // Without the variable the test is skipped, so an ordinary run writes no pictures.
        const QString out = qEnvironmentVariable("VORNA_SCREENS");
        if (out.isEmpty())
            QSKIP("VORNA_SCREENS is not set");
        QVERIFY(f->exec(QStringLiteral(
            "INSERT INTO CHAUFFEURS (CODE, CODE_TIERS, NAME) VALUES (1, 'CH001', 'Amrani Said')")));
        QVERIFY(f->exec(
            QStringLiteral("INSERT INTO DESTINATION (CODE, LIBELLE, SERIE, MATRICULE, NATURE) VALUES (3, "
                           "'Camion 19 t', 'VF622', '01234-116-16', 1)")));
        QVERIFY(f->exec(QStringLiteral("INSERT INTO PT (CODE, LIBELLE) VALUES (1, 'Ciment')")));
        QVERIFY(f->exec(QStringLiteral("INSERT INTO TC (CODE, LIBELLE) VALUES (1, 'Benne')")));
        QVERIFY(f->exec(QStringLiteral("INSERT INTO TARIFSTC (TC, DISTANCE, PUHT) VALUES (1, 100, 45)")));
        QVERIFY(f->exec(
            QStringLiteral("INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION, RETOUR, DISTANCE) VALUES "
                           "(1, 'Alger', 'Oran', 1, 420)")));
        // Comes last because it refers to the route and the goods inserted above, both keyed 1.
        QVERIFY(f->exec(
            QStringLiteral("INSERT INTO PRIXITINERAIRE (ITINERAIRE, PT, PUHT) VALUES (1, 1, 18000)")));
        for (const char *form : {"TFChauffeurs", "TFlotteF", "TPTF", "TTCF", "TFParcours"}) {
            auto w = open(QString::fromLatin1(form));
            w->resize(1000, 500);
            QApplication::processEvents();
            // Leaves the window time to finish painting before it is grabbed.
            QTest::qWait(300);
            // The folder must already exist: save() doesn't create it, and its false result fails
            // the test.
            QVERIFY(
                w->grab().save(out + QLatin1Char('/') + QString::fromLatin1(form) + QStringLiteral(".png")));
        }
    }
};

QTEST_MAIN(TestFleetLists)
#include "tst_fleet_lists.moc"
