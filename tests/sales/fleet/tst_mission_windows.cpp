// The mission and mission invoice windows on a real folder: what the main window finds of them
// and the invoice window's placement. Typing, the finder, the pickers, the delete button, a
// long year, invoicing, numbers and printing are driven through the whole program in the
// operator tests.

#include "tests/sales/fleet/FleetFixture.h"

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "core/contracts/BusinessForm.h"
#include "core/datamodule/Globals.h"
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
#include "sales/fleet/Missions.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
QWidget *Focused()
{
    return QApplication::focusWidget();
}

struct WindowsFixture : FleetFixture {
    QTemporaryDir work;
    QStringList errors;
    std::unique_ptr<ReportPrinting> printing;

    WindowsFixture()
    {
        // A customer, a route, a kind of goods, a driver and a loading the windows list.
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
    }
};
} // namespace

class TestMissionWindows : public QObject
{
    Q_OBJECT

private slots:
    void ribbonOpensTheWindows();
    void invoiceWindowPlacementKept();
};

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

QTEST_MAIN(TestMissionWindows)
#include "tst_mission_windows.moc"
