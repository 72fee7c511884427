#include "tests/support/Operator.h"
#include "tests/operator/ReportSteps.h"

#include "admin/reports/CriteriaPicker.h"
#include "admin/reports/TPrintForm.h"
#include "components/Recherche.h"
#include "components/qoLookupWindow.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/data/ClientDataSet.h"
#include "platform/report/ReportPreview.h"
#include "tests/support/WorkbookReader.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The criteria of a custom report ("Editions" → Ventes → "Etat des ventes") as the operator
// gives them: the product typed in its picker (the floating list follows, Enter takes the row,
// leaving without taking shows the product in force again, Escape forgets it, a click in the
// list takes the row under it) and printed for that product alone; the period chosen from the
// period menu, and a period typed backwards refused before anything runs. A report asking for a
// product with its lot and for a charge: Enter in the product's list takes every lot again, a click
// keeps the lot chosen, each list offers its own kind alone.
class TestReportCriteria : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void spreadsheetFromThePreview();
    void productPickedByKeys();
    void periodFromTheMenu_data();
    void periodFromTheMenu();
    void periodTypedBackwardsRefused();
    void lotAndChargeBesideTheProduct();

private:
    static TPrintForm *openSalesReport();
};

namespace
{
QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}
} // namespace

void TestReportCriteria::initTestCase()
{
    QVERIFY(ReportSteps::TodaysTillTicket());
    // No shipped report asks for a lot or a charge: one of the house's own does, with a lot of
    // the tea and the rent as a charge to choose.
    QVERIFY(ReportSteps::CatalogueReport(QStringLiteral("90-Lots et charges"),
                                         QStringLiteral("0;\nPRODUIT\nLOT\nCHARGE\n")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (3, 7, 'L-07')")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (900, 'LOYER', 'Loyer', 10)")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    Operator::PrintToFiles();
}

TPrintForm *TestReportCriteria::openSalesReport()
{
    Operator::ClearMessages();
    if (!Operator::Menu(QStringLiteral("Editions/Ventes/Etat des ventes")) ||
        !Operator::WaitForWindow(QStringLiteral("TPrintForm")))
        return nullptr;
    Operator::Settle(100);
    return Operator::Active<TPrintForm>();
}

void TestReportCriteria::productPickedByKeys()
{
    TPrintForm *w = openSalesReport();
    QVERIFY(w);
    TCriteriaPicker *p = w->ProductPicker;
    QVERIFY(p && p->Ref->isVisible());

    // Typed: the list drops down on the first product that begins so; Enter takes it.
    QVERIFY(Operator::FocusOn(p->Ref));
    Operator::Type(QStringLiteral("TH"));
    QVERIFY(p->List->isVisible());
    Operator::Key(Qt::Key_Return);
    QVERIFY(!p->List->isVisible());
    QCOMPARE(p->Ref->text(), QStringLiteral("THE"));
    QCOMPARE(p->Designation->text(), QStringLiteral("Thé à la menthe"));

    // Typed but not taken: leaving shows the product in force again.
    QVERIFY(Operator::FocusOn(p->Ref));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("CA"));
    QVERIFY(p->List->isVisible());
    QVERIFY(Operator::FocusOn(w->Etats));
    QVERIFY(!p->List->isVisible());
    QCOMPARE(p->Ref->text(), QStringLiteral("THE"));

    // Escape forgets it.
    QVERIFY(Operator::FocusOn(p->Designation));
    Operator::Key(Qt::Key_Escape);
    QVERIFY(p->Ref->text().isEmpty() && p->Designation->text().isEmpty());
    // Forgotten, not product 0: a 0 filtered the next report down to nothing.
    QVERIFY(DM->Events->FieldByName(QStringLiteral("PRODUIT"))->IsNull());

    // A click in the list takes the row under it.
    QVERIFY(Operator::FocusOn(p->Designation));
    Operator::Type(QStringLiteral("Caf"));
    QVERIFY(p->List->isVisible());
    QVERIFY(Operator::ClickRow(p->List, QStringLiteral("CODE"), 1));
    Operator::Settle(50);
    QVERIFY(!p->List->isVisible());
    QCOMPARE(p->Ref->text(), QStringLiteral("CAFE"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // Printed for that product alone.
    const int before = Operator::Printed().size();
    QVERIFY(Operator::ClickButton(QStringLiteral("Imprimer")));
    QVERIFY(Operator::WaitFor([&] { return Operator::Printed().size() > before; }, 20000));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString text = Operator::PrintedText(Operator::Printed().constLast());
    QVERIFY2(text.contains(QStringLiteral("Café expresso")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Coca-Cola 33 cl")), qPrintable(text));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

void TestReportCriteria::periodFromTheMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("a month") << "Février" << QDate(CurrentYear, 2, 1) << QDate(CurrentYear, 3, 1).addDays(-1);
    QTest::newRow("a quarter") << "4 trimsetre" << QDate(CurrentYear, 10, 1) << QDate(CurrentYear, 12, 31);
    QTest::newRow("the year") << "Toute l'année" << QDate(CurrentYear, 1, 1) << QDate(CurrentYear, 12, 31);
}

// "Période" drops its menu down; the item picked sets both dates.
void TestReportCriteria::periodFromTheMenu()
{
    QFETCH(QString, item);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    TPrintForm *w = openSalesReport();
    QVERIFY(w);
    QVERIFY(w->bPeriode->isVisible());
    // The menu runs its own loop: the item is picked from inside it.
    bool picked = false;
    QTimer::singleShot(0, w, [&picked, item] { picked = Operator::PickMenuItem(item); });
    Operator::Click(w->bPeriode);
    Operator::Settle(50);
    QVERIFY(picked);
    QCOMPARE(w->eDEBUT->date(), from);
    QCOMPARE(w->eFIN->date(), to);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// An end set before the start by keys: refused in French, nothing run nor printed.
void TestReportCriteria::periodTypedBackwardsRefused()
{
    TPrintForm *w = openSalesReport();
    QVERIFY(w);
    // The last quarter from the menu, then its end typed back into September.
    bool picked = false;
    QTimer::singleShot(0, w, [&picked] { picked = Operator::PickMenuItem(QStringLiteral("4 trimsetre")); });
    Operator::Click(w->bPeriode);
    Operator::Settle(50);
    QVERIFY(picked);
    // The end's month stepped back from December to September with the arrows.
    QVERIFY(Operator::FocusOn(w->eFIN));
    Operator::Key(Qt::Key_Home);
    for (int i = 0; i < 3; ++i)
        Operator::Key(Qt::Key_Right);
    for (int i = 0; i < 3; ++i)
        Operator::Key(Qt::Key_Down);
    QCOMPARE(w->eDEBUT->date(), QDate(CurrentYear, 10, 1));
    QCOMPARE(w->eFIN->date(), QDate(CurrentYear, 9, 30));
    const int printed = Operator::Printed().size();
    const int criteria = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM EVENTS")).toInt();
    Operator::ClearMessages();
    QVERIFY(Operator::ClickButton(QStringLiteral("Imprimer")));
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("La date de début doit être inférieure ou égale à celle de la fin")});
    QCOMPARE(Operator::Printed().size(), printed);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM EVENTS")).toInt(), criteria);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

void TestReportCriteria::lotAndChargeBesideTheProduct()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Menu(QStringLiteral("Editions/Lots et charges")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TPrintForm")));
    Operator::Settle(100);
    auto *w = Operator::Active<TPrintForm>();
    QVERIFY(w);
    TCriteriaPicker *p = w->ProductPicker, *c = w->ChargePicker;
    QVERIFY(p && p->Ref->isVisible() && c && c->Ref->isVisible());
    auto *lots = w->findChild<QComboBox *>(QStringLiteral("cLOT"));
    QVERIFY(lots && lots->isVisible() && lots->isEnabled());
    const auto criterion = [](const char *Field) {
        return DM->Events->FieldByName(QString::fromLatin1(Field))->Value().toInt();
    };

    // The charge typed: its list holds no product; Enter takes the rent.
    QVERIFY(Operator::FocusOn(c->Ref));
    Operator::Type(QStringLiteral("LO"));
    QVERIFY(c->List->isVisible());
    QVERIFY(!Operator::ClickRow(c->List, QStringLiteral("CODE"), 1));
    Operator::Key(Qt::Key_Return);
    QVERIFY(!c->List->isVisible());
    QCOMPARE(c->Designation->text(), QStringLiteral("Loyer"));
    QCOMPARE(criterion("CHARGE"), 900);

    // The product typed: its list holds no charge; Enter takes the tea, with every lot.
    QVERIFY(Operator::FocusOn(p->Ref));
    Operator::Type(QStringLiteral("TH"));
    QVERIFY(p->List->isVisible());
    QVERIFY(!Operator::ClickRow(p->List, QStringLiteral("CODE"), 900));
    Operator::Key(Qt::Key_Return);
    QVERIFY(!p->List->isVisible());
    QCOMPARE(criterion("PRODUIT"), 3);
    QCOMPARE(criterion("LOT"), -1);
    QCOMPARE(lots->currentText(), QStringLiteral("Tous les lots"));

    // The tea's lot picked from its list by its number.
    QVERIFY(Operator::FocusOn(lots));
    Operator::Type(QStringLiteral("L"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(lots->currentText(), QStringLiteral("L-07"));
    QCOMPARE(criterion("LOT"), 7);

    // A click in the product's list takes the row under it and keeps the lot.
    QVERIFY(Operator::FocusOn(p->Designation));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("Caf"));
    QVERIFY(p->List->isVisible());
    QVERIFY(Operator::ClickRow(p->List, QStringLiteral("CODE"), 1));
    Operator::Settle(50);
    QVERIFY(!p->List->isVisible());
    QCOMPARE(p->Ref->text(), QStringLiteral("CAFE"));
    QCOMPARE(criterion("PRODUIT"), 1);
    QCOMPARE(criterion("LOT"), 7);

    // Enter takes every lot again; the charge stays.
    QVERIFY(Operator::FocusOn(p->Ref));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("TH"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(criterion("PRODUIT"), 3);
    QCOMPARE(criterion("LOT"), -1);
    QCOMPARE(lots->currentText(), QStringLiteral("Tous les lots"));
    QCOMPARE(criterion("CHARGE"), 900);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// The report shown in its preview ("Imprimer"), "Exporter" → "Tableur (Excel)..." and the file
// named in the file dialog: the workbook a spreadsheet program opens holds the period's lines
// as numbers, the two coffees of the ticket among them with their TTC the HT and its 10 % VAT,
// and the HT amounts adding up, to the cent each line prints, to the total printed under them.
void TestReportCriteria::spreadsheetFromThePreview()
{
    // The preview itself this time, not the files the other rows print to.
    Service<IReportRunner>::Get()->RouteOutputToPdf(QString());
    TPrintForm *w = openSalesReport();
    QVERIFY(w);
    // Every product (no row before this one chose any) of the whole year.
    QVERIFY(w->ProductPicker->Ref->text().isEmpty());
    bool year = false;
    QTimer::singleShot(0, w, [&year] { year = Operator::PickMenuItem(QStringLiteral("Toute l'année")); });
    Operator::Click(w->bPeriode);
    Operator::Settle(50);
    QVERIFY(year);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ventes.xlsx"));
    bool shown = false, picked = false;
    std::shared_ptr<bool> named;
    Operator::OnDialog([&](QWidget *d) {
        auto *preview = qobject_cast<ReportPreview *>(d);
        if (!preview)
            return false;
        shown = true;
        named = ReportSteps::SaveAs(file);
        // The menu runs its own loop: the item is picked from inside it.
        QTimer::singleShot(
            0, preview, [&picked] { picked = Operator::PickMenuItem(QStringLiteral("Tableur (Excel)...")); });
        Operator::ClickButton(QStringLiteral("Exporter"), preview);
        Operator::WaitFor([&file] { return QFile::exists(file); }, 10000);
        preview->accept();
        return true;
    });
    QVERIFY(Operator::ClickButton(QStringLiteral("Imprimer")));
    QVERIFY(Operator::WaitFor([&shown] { return shown; }, 20000));
    Operator::Settle(100);
    Operator::PrintToFiles();
    QVERIFY(picked);
    QVERIFY(named && *named);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    const QHash<QString, QVariant> cells = WorkbookReader::cells(file);
    QVERIFY2(!cells.isEmpty(), qPrintable(file));
    // The columns as the captions name them.
    QHash<QString, QString> column;
    int captionRow = 0;
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
        const QString caption = it.value().toString();
        if (caption == QStringLiteral("Désignation") || caption == QStringLiteral("HT") ||
            caption == QStringLiteral("TTC") || caption == QStringLiteral("Quantité")) {
            column.insert(caption, WorkbookReader::columnOf(it.key()));
            captionRow = WorkbookReader::rowOf(it.key());
        }
    }
    QCOMPARE(column.size(), 4);
    double sumHT = 0, totalHT = -1;
    int coffees = 0, lines = 0;
    for (int row = captionRow + 1; cells.contains(QStringLiteral("A%1").arg(row)) ||
                                   cells.contains(column[QStringLiteral("HT")] + QString::number(row));
         ++row) {
        const QVariant ht = cells.value(column[QStringLiteral("HT")] + QString::number(row));
        const QVariant ttc = cells.value(column[QStringLiteral("TTC")] + QString::number(row));
        QCOMPARE(ht.typeId(), QMetaType::Double);
        QCOMPARE(ttc.typeId(), QMetaType::Double);
        if (!cells.contains(column[QStringLiteral("Désignation")] + QString::number(row))) {
            totalHT = ht.toDouble(); // the total's row
            break;
        }
        sumHT += ht.toDouble();
        ++lines;
        if (cells.value(column[QStringLiteral("Désignation")] + QString::number(row)).toString() ==
            QStringLiteral("Café expresso")) {
            ++coffees;
            QCOMPARE(cells.value(column[QStringLiteral("Quantité")] + QString::number(row)).toDouble(), 2.0);
            QVERIFY2(qAbs(ht.toDouble() * 1.1 - ttc.toDouble()) < 0.006,
                     qPrintable(QStringLiteral("%1 %2").arg(ht.toDouble()).arg(ttc.toDouble())));
        }
    }
    QCOMPARE(coffees, 1);
    // Each line is the amount printed, to the cent: the total, of the amounts themselves, is
    // theirs give or take half a cent a line.
    QVERIFY(lines >= 2);
    QVERIFY2(qAbs(sumHT - totalHT) <= 0.005 * lines + 1e-9,
             qPrintable(QStringLiteral("%1 / %2").arg(sumHT).arg(totalHT)));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

OPERATOR_TEST_MAIN(TestReportCriteria)
#include "tst_report_criteria.moc"
