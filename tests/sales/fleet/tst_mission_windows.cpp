// The mission and mission invoice windows on a real folder: the finder's criteria, the windows'
// placement, the pickers' lists, the delete button and a long year. Typing, invoicing, numbers
// and printing are driven through the whole program in the operator tests.

#include "tests/sales/fleet/FleetFixture.h"

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "core/contracts/BusinessForm.h"
#include "core/datamodule/Globals.h"
#include "platform/data/SqlDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "tests/support/ReportCapture.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "platform/data/Field.h"
#include "sales/fleet/DataFTPM.h"
#include "sales/fleet/DataMissions.h"
#include "sales/fleet/FactureTPM.h"
#include "sales/fleet/FleetFinder.h"
#include "sales/fleet/Missions.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
void Key(QWidget *W, Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier)
{
    QTest::keyClick(W, K, M);
}

QWidget *Focused()
{
    return QApplication::focusWidget();
}

// Pictures of the windows for a person to look at (run under Xvfb with VORNA_SCREENS set to a
// folder).
void Shot(QWidget *W, const char *Name)
{
    const QString dir = qEnvironmentVariable("VORNA_SCREENS");
    if (dir.isEmpty())
        return;
    QTest::qWait(200);
    W->grab().save(QDir(dir).filePath(QString::fromLatin1(Name) + QStringLiteral(".png")));
}

struct WindowsFixture : FleetFixture {
    QTemporaryDir work;
    QStringList errors;
    std::unique_ptr<ReportPrinting> printing;
    std::shared_ptr<PickingRunner> picking;
    std::unique_ptr<ScopedService<IReportRunner>> scoped;
    QString out;

    WindowsFixture()
    {
        // A customer, a route, a kind of goods and a driver the sheet picks by their labels.
        exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (10, 'C10', "
                            "'Transports Atlas', 1)"));
        exec(QStringLiteral("INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION, RETOUR, DISTANCE) VALUES "
                            "(1, 'Blida', 'Oran', 0, 420)"));
        exec(QStringLiteral("INSERT INTO PT (CODE, LIBELLE) VALUES (1, 'Ciment')"));
        exec(QStringLiteral(
            "INSERT INTO CHAUFFEURS (CODE, CODE_TIERS, NAME) VALUES (1, 'CH1', 'Karim Benali')"));
        exec(QStringLiteral("INSERT INTO TC (CODE, LIBELLE) VALUES (1, 'Benne')"));
        signIn();
        printing = std::make_unique<ReportPrinting>(work.path(), errors);
        picking = std::make_shared<PickingRunner>(Service<IReportRunner>::Get());
        scoped = std::make_unique<ScopedService<IReportRunner>>(picking);
        out = work.filePath(QStringLiteral("pdf"));
        picking->RouteOutputToPdf(out);
    }
    ~WindowsFixture()
    {
        scoped.reset();
        printing.reset();
    }
    // The text of the one PDF printed since the last call.
    QString printed()
    {
        const QStringList pdfs = QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        if (pdfs.size() != 1)
            return QStringLiteral("PDF: ") + pdfs.join(QLatin1Char(' '));
        const QString file = QDir(out).filePath(pdfs.first());
        const QString text = PdfText(file);
        QFile::remove(file);
        return text;
    }
};
} // namespace

class TestMissionWindows : public QObject
{
    Q_OBJECT

private slots:
    void finderFollowsItsCriteria();
    void ribbonOpensTheWindows();
    void invoiceWindowPlacementKept();
    void pickerOrdersItsList_data();
    void pickerOrdersItsList();
    void deleteButtonRidesTheCurrentMission();
    void longYearShownFromItsEnd();
};

// Ctrl+F shows the missions found by the finder; the loading type waits for the next search;
// the driver's name is in its column; the selected row becomes the mission shown.
void TestMissionWindows::finderFollowsItsCriteria()
{
    WindowsFixture f;
    const QString day = WorkingDate().toString(Qt::ISODate);
    for (int n : {1, 2, 3})
        QVERIFY(
            f.exec(QStringLiteral("INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, ITINERAIRE, "
                                  "PRODUIT, CHAUFFEUR, TC, PUHT, TTVA) VALUES (%1, %2, %1, '%3', 10, 1, 1, "
                                  "%4, %5, 100, 0)")
                       .arg(n)
                       .arg(OpenFiscalYear())
                       .arg(day)
                       .arg(n == 2 ? 1 : 0)
                       .arg(n == 3 ? 1 : 0)));
    // A mission of the year before is neither in the window nor in its finder.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, ITINERAIRE, "
                                  "PRODUIT, PUHT, TTVA) VALUES (9, %1, 9, '%2', 10, 1, 1, 100, 0)")
                       .arg(OpenFiscalYear() - 1)
                       .arg(FiscalYearStart().addDays(-1).toString(Qt::ISODate))));
    TMissions w;
    w.resize(1100, 700);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.Data->Missions->RecordCount(), 3);
    QCOMPARE(w.eNUMERO->text(), QStringLiteral("3"));
    Key(Focused() ? Focused() : &w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
    QCOMPARE(w.ShownPage(), QStringLiteral("ListPage"));
    TFleetFinder *finder = w.Finder;
    QVERIFY(finder);
    TDataSet *list = finder->List;
    QCOMPARE(list->RecordCount(), 3);
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 3);
    QVERIFY(list->Locate(QStringLiteral("NUMERO"), 2));
    QCOMPARE(list->FieldByName(QStringLiteral("NomChauffeur"))->AsString(), QStringLiteral("Karim Benali"));
    QCOMPARE(list->FieldByName(QStringLiteral("Marchandise"))->AsString(), QStringLiteral("Ciment"));
    QCOMPARE(list->FieldByName(QStringLiteral("Itinéraire"))->AsString(), QStringLiteral("Blida->Oran"));
    Shot(&w, "mission-finder");

    // The loading type alone does not search again; the driver does, with both applied.
    finder->Criteria->Edit();
    finder->Criteria->FieldByName(QStringLiteral("TC"))->setAsInteger(1);
    finder->Criteria->Post();
    QCOMPARE(list->RecordCount(), 3);
    finder->Criteria->Edit();
    finder->Criteria->FieldByName(QStringLiteral("CHAUFFEUR"))->setAsInteger(0);
    finder->Criteria->Post();
    QCOMPARE(list->RecordCount(), 1);
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 3);

    // Sorted by number, then chosen: the sheet shows it.
    finder->Trier(1);
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 3);
    finder->Selectionner->setFocus();
    Key(finder->Selectionner, Qt::Key_Space);
    QCOMPARE(w.ShownPage(), QStringLiteral("SheetPage"));
    QCOMPARE(w.Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 3);
    Shot(&w, "mission-sheet");
    // F11 prints the mission shown, not every mission of the year.
    Key(Focused() ? Focused() : &w, Qt::Key_F11);
    const QString text = f.printed();
    QVERIFY2(text.contains(QStringLiteral("Mission N° 00003")) && !text.contains(QStringLiteral("00001")),
             qPrintable(text));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

// "Missions" and "Facture de vente" open the real windows; the main window reaches the
// missions and the balances through the window interface.
void TestMissionWindows::ribbonOpensTheWindows()
{
    WindowsFixture f;
    std::unique_ptr<QWidget> m(FormRegistry::instance().create(QStringLiteral("TMissions"), nullptr));
    std::unique_ptr<QWidget> t(FormRegistry::instance().create(QStringLiteral("TTPMF"), nullptr));
    QVERIFY(qobject_cast<TMissions *>(m.get()) && qobject_cast<TTPMF *>(t.get()));
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m.get()));
    IBusinessForm *form = BusinessFormOf(m.get());
    QVERIFY(form);
    QCOMPARE(form->WindowDataSet(WindowData::Missions),
             static_cast<TDataSet *>(qobject_cast<TMissions *>(m.get())->Data->Missions));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

// A mission invoice window of its own comes back where it was closed, the control that had the
// focus focused again.
void TestMissionWindows::invoiceWindowPlacementKept()
{
    WindowsFixture f;
    QVERIFY(
        f.exec(QStringLiteral("INSERT INTO FACTURE (CODE, NATURE, PREFIXE, NUMERO, CLIENT, OPDATE) VALUES "
                              "(1, 1, %1, 1, 10, '%2')")
                   .arg(OpenFiscalYear())
                   .arg(WorkingDate().toString(Qt::ISODate))));
    const QRect where(120, 90, 900, 600);
    {
        TTPMF t;
        t.show();
        t.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&t));
        t.setGeometry(where);
        QTest::qWait(50);
        t.eMP->setFocus();
        QVERIFY(t.close());
    }
    TTPMF t;
    t.show();
    t.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t));
    QCOMPARE(t.geometry().size(), where.size());
    QCOMPARE(Focused(), static_cast<QWidget *>(t.eMP));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

// A customer or supplier picker that gets the focus orders its shared list by the column it
// shows (the list was left ordered by code by another window), so typing runs down the names.
void TestMissionWindows::pickerOrdersItsList_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("picker");
    QTest::addColumn<QString>("list");
    QTest::newRow("mission customer") << "missions"
                                      << "rCLIENT"
                                      << "CX";
    QTest::newRow("mission subcontractor") << "missions"
                                           << "rFOURNISSEUR"
                                           << "FX";
    QTest::newRow("invoice customer") << "invoice"
                                      << "rCLIENT"
                                      << "CX";
    QTest::newRow("mission finder customer") << "finder"
                                             << "cCLIENT"
                                             << "CX";
}

void TestMissionWindows::pickerOrdersItsList()
{
    QFETCH(QString, window);
    QFETCH(QString, picker);
    QFETCH(QString, list);
    WindowsFixture f;
    // Codes and names in opposite orders.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (5, 'C5', "
                                  "'Zitouna Fret', 1)")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (30, 'C30', "
                                  "'Amel Logistique', 1)")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (6, 'F6', "
                                  "'Zeralda Sous-traitance', 0)")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (31, 'F31', "
                                  "'Atlas Camions', 0)")));
    // A mission and an invoice shown: their pickers are enabled.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, ITINERAIRE, "
                                  "PRODUIT, PUHT, TTVA) VALUES (1, %1, 1, '%2', 10, 1, 1, 100, 0)")
                       .arg(OpenFiscalYear())
                       .arg(WorkingDate().toString(Qt::ISODate))));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO FACTURE (CODE, NATURE, PREFIXE, NUMERO, CLIENT, OPDATE) "
                                  "VALUES (1, 1, %1, 1, 10, '%2')")
                       .arg(OpenFiscalYear())
                       .arg(WorkingDate().toString(Qt::ISODate))));
    TDataSet *shared = list == QLatin1String("CX") ? static_cast<TDataSet *>(DM->CX) : DM->FX;
    shared->Close();
    shared->Open();
    std::unique_ptr<TFleetWindow> w;
    if (window == QLatin1String("invoice"))
        w = std::make_unique<TTPMF>();
    else
        w = std::make_unique<TMissions>();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QWidget *host = w.get();
    if (window == QLatin1String("finder")) {
        Key(Focused() ? Focused() : host, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(w->Finder);
        host = w->Finder;
    }
    shared->setIndexFieldNames(QStringLiteral("CODE"));
    auto *p = host->findChild<TqoDBLookupEdit *>(picker);
    QVERIFY(p);
    // The operator clicks into it.
    QTest::mouseClick(p, Qt::LeftButton);
    QCOMPARE(Focused(), static_cast<QWidget *>(p));
    QCOMPARE(shared->IndexFieldNames(), QStringLiteral("RSOUNOM"));
    shared->First();
    QVERIFY(shared->FieldByName(QStringLiteral("RSOUNOM"))->AsString().startsWith(QLatin1Char('A')));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

// The delete button sits on the invoice's current mission: Down in the grid carries it to the
// next row, Space on it takes that mission off (after its question) and the one that followed
// becomes current; with no mission left it goes and the customer may change again.
void TestMissionWindows::deleteButtonRidesTheCurrentMission()
{
    WindowsFixture f;
    const QString day = WorkingDate().toString(Qt::ISODate);
    QVERIFY(f.exec(QStringLiteral("INSERT INTO FACTURE (CODE, NATURE, PREFIXE, NUMERO, CLIENT, OPDATE) "
                                  "VALUES (1, 1, %1, 1, 10, '%2')")
                       .arg(OpenFiscalYear())
                       .arg(day)));
    for (int n : {1, 2, 3})
        QVERIFY(f.exec(QStringLiteral("INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, "
                                      "ITINERAIRE, PRODUIT, PUHT, TTVA, FACTURE) VALUES (%1, %2, %1, '%3', "
                                      "10, 1, 1, %4, 0, 1)")
                           .arg(n)
                           .arg(OpenFiscalYear())
                           .arg(day)
                           .arg(n * 100)));
    TTPMF t;
    t.resize(1100, 700);
    t.show();
    t.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t));
    TDataSet *df = t.Data->DF;
    QCOMPARE(df->RecordCount(), 3);
    QVERIFY(t.MinusDF->isVisible());
    QCOMPARE(t.MinusDF->parentWidget(), t.DF_G->viewport());
    const auto rowTop = [&t](int Row) { return t.DF_G->PaintedTitleHeight() + Row * t.DF_G->RowHeight(); };
    df->First();
    QTest::qWait(20);
    QCOMPARE(t.MinusDF->y(), rowTop(0));
    t.DF_G->setFocus();
    Key(t.DF_G, Qt::Key_Down);
    QCOMPARE(df->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 2);
    QTest::qWait(20);
    QCOMPARE(t.MinusDF->y(), rowTop(1));
    QCOMPARE(t.MinusDF->toolTip(), QStringLiteral("Supprime cette ligne"));
    Shot(&t, "invoice-row-delete");

    f.shown.clear();
    t.MinusDF->setFocus();
    Key(t.MinusDF, Qt::Key_Space);
    QCOMPARE(f.shown, QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer cette mission ?")});
    QVERIFY(f.value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=2")).isNull());
    QCOMPARE(df->RecordCount(), 2);
    QCOMPARE(df->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 3);
    QTest::qWait(20);
    QCOMPARE(t.MinusDF->y(), rowTop(1));
    QCOMPARE(t.Data->Facture->FieldByName(QStringLiteral("HT"))->AsFloat(), 400.0);

    for (int left : {1, 0}) {
        t.MinusDF->setFocus();
        Key(t.MinusDF, Qt::Key_Space);
        QCOMPARE(df->RecordCount(), left);
    }
    QVERIFY(!t.MinusDF->isVisible());
    QVERIFY(t.rxClient->isEnabled());
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM MISSIONS WHERE FACTURE IS NOT NULL")).toInt(), 0);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

// A year of many missions opens on its last one without reading the year; going back to the
// first, before the first one held, to a typed number or to a mission chosen in the finder reads
// the rest. The finder opens on the year's end as well.
void TestMissionWindows::longYearShownFromItsEnd()
{
    WindowsFixture f;
    QVERIFY(
        f.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= 450) DO BEGIN "
                              "INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, ITINERAIRE, "
                              "PRODUIT, PUHT, TTVA) VALUES (:N, %1, :N, '%2', 10, 1, 1, 100, 0); N = N + 1; "
                              "END END")
                   .arg(OpenFiscalYear())
                   .arg(WorkingDate().toString(Qt::ISODate))));
    const auto open = [](TMissions &W) {
        W.show();
        W.activateWindow();
        return QTest::qWaitForWindowActive(&W);
    };
    const auto number = [](TMissions &W) {
        return W.Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
    };
    {
        TMissions w;
        QVERIFY(open(w));
        QCOMPARE(w.eNUMERO->text(), QStringLiteral("450"));
        QVERIFY(!w.Data->HoldsWholeYear());
        QVERIFY(w.Data->Missions->RecordCount() < 450);
        Key(w.eNUMERO, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(number(w), 1);
        QCOMPARE(w.eNUMERO->text(), QStringLiteral("1"));
        QCOMPARE(w.Data->Missions->RecordCount(), 450);
    }
    {
        // Ctrl+P on the first mission held shows the one before it.
        TMissions w;
        QVERIFY(open(w));
        w.Data->Missions->First();
        const int first = number(w);
        QVERIFY(first > 1);
        w.Data->Missions->Next();
        Key(w.eNUMERO, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(number(w), first);
        Key(w.eNUMERO, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(number(w), first - 1);
        QCOMPARE(w.eNUMERO->text(), QString::number(first - 1));
    }
    {
        TMissions w;
        QVERIFY(open(w));
        w.eNUMERO->setFocus();
        w.eNUMERO->setText(QStringLiteral("3"));
        Key(w.eNUMERO, Qt::Key_Return);
        QCOMPARE(number(w), 3);
    }
    {
        TMissions w;
        QVERIFY(open(w));
        Key(w.eNUMERO, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(w.Finder);
        // The finder too opens on the year's end, its rows counted, every one in its place.
        TDataSet *list = w.Finder->List;
        QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 450);
        // the count of the year lands from the background, after the last rows are shown
        QTRY_COMPARE(list->RecordCount(), 450);
        QCOMPARE(list->FieldByName(QStringLiteral("Denomination"))->AsString(),
                 QStringLiteral("Transports Atlas"));
        list->Prior();
        QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 449);
        QVERIFY(list->Locate(QStringLiteral("NUMERO"), 2));
        w.Finder->Selectionner->setFocus();
        Key(w.Finder->Selectionner, Qt::Key_Space);
        QCOMPARE(w.ShownPage(), QStringLiteral("SheetPage"));
        QCOMPARE(number(w), 2);
        QCOMPARE(w.eNUMERO->text(), QStringLiteral("2"));
    }
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestMissionWindows)
#include "tst_mission_windows.moc"
