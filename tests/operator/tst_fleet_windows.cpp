#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/data/SqlDataSet.h"
#include "sales/fleet/DataFTPM.h"
#include "sales/fleet/DataMissions.h"
#include "sales/fleet/FactureTPM.h"
#include "sales/fleet/FleetFinder.h"
#include "sales/fleet/Missions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// The transport company's mission and mission invoice windows as the operator works them from
// the ribbon's "TPM": a mission typed and saved with Ctrl+E and printed with F11, invoiced from
// the invoice window's "Missions" page, taken off again and the invoice deleted; the finder
// (Ctrl+F) and the number typed in its edit; the pickers ordering their lists; the invoice's
// delete button riding its current mission; a long year opened on its end. The folder is read
// back after each step.
class TestFleetWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void missionTypedInvoicedAndPrinted();
    void numberEditor();
    void finderShowsTheMissionChosen();
    void pickerOrdersItsList_data();
    void pickerOrdersItsList();
    void deleteButtonRidesTheCurrentMission();
    void longYearShownFromItsEnd();
};

namespace
{

const int Customer = 9010;

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

TMissions *Missions()
{
    return Operator::Active<TMissions>();
}

TTPMF *Invoices()
{
    return Operator::Active<TTPMF>();
}

int Year()
{
    return Operator::Value(QStringLiteral("SELECT EXTRACT(YEAR FROM CURRENT_DATE) FROM RDB$DATABASE")).toInt();
}

// The window of the ribbon's "TPM" page, opened afresh (Fresh: its tab closed first).
void Open(const QString &Button, const QString &Class, bool Fresh = false)
{
    Operator::ClearMessages();
    if (Fresh && Operator::ActiveClass() == Class) {
        QVERIFY(Operator::ClickButton(QStringLiteral("Ferme cette fenêtre")));
        Operator::Settle(100);
    }
    if (Operator::ActiveClass() != Class) {
        QVERIFY(Operator::Ribbon(QStringLiteral("TPM"), Button));
        QVERIFY(Operator::WaitForWindow(Class));
    }
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// A picker of the sheet: clicked, the label typed over what it shows, Enter takes the row it
// completed.
void Pick(QWidget *Picker, const QString &Text)
{
    SalesSteps::TypeOver(Picker, Text);
    Operator::Key(Qt::Key_Return);
}

void TypeInto(const char *Name, const QString &Text)
{
    auto *e = Operator::Shown<TqoDBEdit>(QString::fromLatin1(Name));
    QVERIFY2(e, Name);
    SalesSteps::TypeOver(e, Text);
}

// The bar's "Imprimer" prints the shown document; the text of the one PDF printed.
QString PrintedByF11()
{
    const QStringList before = Operator::Printed();
    const auto chosen = Operator::ChooseReport();
    Operator::MainWindowActive();
    if (!Operator::ClickButton(QStringLiteral("Imprimer")))
        return QStringLiteral("no Imprimer");
    Operator::Settle(300);
    QStringList pdfs = Operator::Printed();
    for (const QString &b : before)
        pdfs.removeAll(b);
    if (!*chosen || pdfs.size() != 1)
        return QStringLiteral("PDF: ") + pdfs.join(QLatin1Char(' '));
    return Operator::PrintedText(pdfs.first());
}

} // namespace

void TestFleetWindows::initTestCase()
{
    // A transport company; a customer, a route, a kind of goods, a driver and a loading the
    // sheet picks by their labels.
    for (const QString &sql :
         {QStringLiteral("UPDATE ENTREPRISE SET TG = 4"),
          QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (%1, 'TA01', 'Transports "
                         "Atlas', 1)")
              .arg(Customer),
          QStringLiteral("INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION, RETOUR, DISTANCE) VALUES (1, 'Blida', "
                         "'Oran', 0, 420)"),
          QStringLiteral("INSERT INTO PT (CODE, LIBELLE) VALUES (1, 'Ciment')"),
          QStringLiteral("INSERT INTO CHAUFFEURS (CODE, CODE_TIERS, NAME) VALUES (1, 'CH1', 'Karim Benali')"),
          QStringLiteral("INSERT INTO TC (CODE, LIBELLE) VALUES (1, 'Benne')")})
        QVERIFY2(Operator::Exec(sql), qPrintable(sql));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    Operator::PrintToFiles();
}

void TestFleetWindows::missionTypedInvoicedAndPrinted()
{
    Open(QStringLiteral("Missions"), QStringLiteral("TMissions"));
    TMissions *w = Missions();
    QVERIFY(w);
    // Ctrl + keypad "+" begins a mission and proposes the year's first number.
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(w->Data->Missions->State(), dsInsert);
    QCOMPARE(w->eNUMERO->text(), QStringLiteral("1"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eNUMERO));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eOPDATE));
    Pick(w->eClient, QStringLiteral("Transports"));
    Pick(w->eItineraire, QStringLiteral("Blida"));
    Pick(w->eProduit, QStringLiteral("Cim"));
    Pick(w->eChauffeur, QStringLiteral("Karim"));
    TypeInto("ePUHT", QStringLiteral("250"));
    TypeInto("eTTVA", QStringLiteral("20"));
    const TDataSet *m = w->Data->Missions;
    QCOMPARE(m->FieldByName(QStringLiteral("CLIENT"))->AsInteger(), Customer);
    QCOMPARE(m->FieldByName(QStringLiteral("ITINERAIRE"))->AsInteger(), 1);
    QCOMPARE(m->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 1);
    QCOMPARE(m->FieldByName(QStringLiteral("CHAUFFEUR"))->AsInteger(), 1);
    QVERIFY(!w->Creance->text().isEmpty());
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(m->State(), dsBrowse);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT NUMERO, PUHT, TTC FROM MISSIONS")),
             (QList<QVariantList>{{1, 250.0, 300.0}}));
    const int mission = Operator::Value(QStringLiteral("SELECT CODE FROM MISSIONS")).toInt();

    // F11 prints the mission.
    QString text = PrintedByF11();
    QVERIFY2(text.contains(QStringLiteral("Mission N° 00001")) && text.contains(QStringLiteral("250")),
             qPrintable(text));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // The invoice window: a new invoice for the customer, the mission invoiced from the page
    // "Missions", then taken off again.
    Open(QStringLiteral("Facture de vente"), QStringLiteral("TTPMF"));
    TTPMF *t = Invoices();
    QVERIFY(t);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(t->Data->Facture->State(), dsInsert);
    QCOMPARE(t->eNUMERO->text(), QStringLiteral("1"));
    // No page opens before the invoice has its customer.
    const QString missionsPage = t->CorpsBL->tabText(1);
    Operator::ShowTab(t->CorpsBL, missionsPage);
    QCOMPARE(t->CorpsBL->currentIndex(), 0);
    Operator::ClearMessages();
    Pick(t->rxClient, QStringLiteral("Transports"));
    QCOMPARE(t->Data->Facture->FieldByName(QStringLiteral("CLIENT"))->AsInteger(), Customer);
    QVERIFY(Operator::ShowTab(t->CorpsBL, missionsPage));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // The header is numbered and saved before any mission can join it.
    QCOMPARE(Operator::Value(QStringLiteral("SELECT NUMERO FROM FACTURE WHERE NATURE=1")).toInt(), 1);
    const int invoice = Operator::Value(QStringLiteral("SELECT CODE FROM FACTURE WHERE NATURE=1")).toInt();
    QCOMPARE(t->Data->Missions->RecordCount(), 1);
    Operator::Click(t->InvoiceMission);
    Operator::Settle(100);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=%1").arg(mission)).toInt(),
             invoice);
    QCOMPARE(t->Data->Missions->RecordCount(), 0);
    QCOMPARE(t->Data->DF->RecordCount(), 1);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT HT FROM FACTURE WHERE CODE=%1").arg(invoice)).toDouble(), 250.0);
    // With a mission on it, the customer stays.
    QVERIFY(Operator::ShowTab(t->CorpsBL, t->CorpsBL->tabText(0)));
    QVERIFY(!t->rxClient->isEnabled());
    QVERIFY(t->MinusDF->isVisible());

    // Printed by F11, the amounts as the operator reads them: French decimals.
    text = PrintedByF11();
    const double ttc = Operator::Value(QStringLiteral("SELECT TTC FROM FACTURE WHERE NATURE=1")).toDouble();
    QVERIFY2(text.contains(QStringLiteral("Facture N° 00001")) && text.contains(QStringLiteral("Total HT : 250,00")) &&
                 text.contains(QStringLiteral("Total TTC : %1").arg(QLocale().toString(ttc, 'f', 2))),
             qPrintable(text));

    // Taken off the invoice: one question, the mission back on the list to invoice.
    Operator::ClearMessages();
    Operator::Answer(QStringLiteral("supprimer cette mission"), 6);
    Operator::Click(t->MinusDF);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer cette mission ?")});
    QVERIFY(Operator::Value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=%1").arg(mission)).isNull());
    QCOMPARE(t->Data->DF->RecordCount(), 0);
    QVERIFY(t->rxClient->isEnabled());

    // "Tout facturer" puts it back; deleting the invoice ("Non", then "Oui") releases it with the
    // header.
    QVERIFY(Operator::ShowTab(t->CorpsBL, missionsPage));
    Operator::Click(t->InvoiceAll);
    Operator::Settle(100);
    QCOMPARE(t->CorpsBL->currentIndex(), 0);
    QCOMPARE(t->Data->DF->RecordCount(), 1);
    const QString question = QStringLiteral("Êtes vous sûr de vouloir supprimer cette facture ?");
    Operator::ClearMessages();
    Operator::Answer(question, 7);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=%1").arg(mission)).toInt(),
             invoice);
    Operator::Answer(question, 6);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList(2, question));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM FACTURE WHERE NATURE=1")).toInt(), 0);
    QVERIFY(Operator::Value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=%1").arg(mission)).isNull());
}

// Enter in the number: an unknown number leaves the mission shown without a word; what was typed
// on a stored mission or invoice is saved before the one of the typed number comes.
void TestFleetWindows::numberEditor()
{
    for (int n : {2, 3})
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, ITINERAIRE, "
                                              "PRODUIT, PUHT, TTVA) VALUES (%1, %2, %3, CURRENT_DATE, %4, 1, 1, 100, 0)")
                                   .arg(100 + n)
                                   .arg(Year())
                                   .arg(n)
                                   .arg(Customer)));
    for (int n : {2, 3})
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO FACTURE (CODE, NATURE, PREFIXE, NUMERO, CLIENT, OPDATE) "
                                              "VALUES (%1, 1, %2, %3, %4, CURRENT_DATE)")
                                   .arg(200 + n)
                                   .arg(Year())
                                   .arg(n)
                                   .arg(Customer)));
    Open(QStringLiteral("Missions"), QStringLiteral("TMissions"), true);
    TMissions *w = Missions();
    QVERIFY(w);
    QCOMPARE(w->eNUMERO->text(), QStringLiteral("3"));
    SalesSteps::TypeNumber(w->eNUMERO, 77);
    QCOMPARE(w->Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 3);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // A price typed on mission 3 is kept when the operator goes to mission 2.
    TypeInto("ePUHT", QStringLiteral("175"));
    SalesSteps::TypeNumber(w->eNUMERO, 2);
    QCOMPARE(w->Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 2);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PUHT FROM MISSIONS WHERE CODE=103")).toDouble(), 175.0);

    Open(QStringLiteral("Facture de vente"), QStringLiteral("TTPMF"), true);
    TTPMF *t = Invoices();
    QVERIFY(t);
    QCOMPARE(t->eNUMERO->text(), QStringLiteral("3"));
    TypeInto("eINFOS", QStringLiteral("Payable sous 30 jours"));
    SalesSteps::TypeNumber(t->eNUMERO, 2);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT INFOS FROM FACTURE WHERE CODE=203")).toString(),
             QStringLiteral("Payable sous 30 jours"));
    QCOMPARE(t->Data->Facture->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 2);
    const QString text = PrintedByF11();
    QVERIFY2(text.contains(QStringLiteral("Facture N° 00002")) && text.count(QStringLiteral("Total HT :")) == 1,
             qPrintable(text));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// Ctrl+F shows the finder on the year's missions with their driver and route; the row chosen
// with "Sélectionner" becomes the mission shown, and F11 prints that one alone.
void TestFleetWindows::finderShowsTheMissionChosen()
{
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE MISSIONS SET CHAUFFEUR=1, ITINERAIRE=1, PRODUIT=1 WHERE CODE=102")));
    Open(QStringLiteral("Missions"), QStringLiteral("TMissions"), true);
    TMissions *w = Missions();
    QVERIFY(w);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(w->ShownPage(), QStringLiteral("ListPage"));
    TFleetFinder *finder = w->Finder;
    QVERIFY(finder);
    TDataSet *list = finder->List;
    QCOMPARE(list->RecordCount(), 3);
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 3);
    QVERIFY(Operator::ClickRow(finder->Grid, QStringLiteral("NUMERO"), 2));
    QCOMPARE(list->FieldByName(QStringLiteral("NomChauffeur"))->AsString(), QStringLiteral("Karim Benali"));
    QCOMPARE(list->FieldByName(QStringLiteral("Marchandise"))->AsString(), QStringLiteral("Ciment"));
    QCOMPARE(list->FieldByName(QStringLiteral("Itinéraire"))->AsString(), QStringLiteral("Blida->Oran"));
    Operator::Click(finder->Selectionner);
    Operator::Settle(100);
    QCOMPARE(w->ShownPage(), QStringLiteral("SheetPage"));
    QCOMPARE(w->Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 2);
    const QString text = PrintedByF11();
    QVERIFY2(text.contains(QStringLiteral("Mission N° 00002")) && !text.contains(QStringLiteral("00003")),
             qPrintable(text));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

void TestFleetWindows::pickerOrdersItsList_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("picker");
    QTest::addColumn<bool>("customers"); // the shared list of customers, else of suppliers
    QTest::newRow("mission customer") << "missions" << "rCLIENT" << true;
    QTest::newRow("mission subcontractor") << "missions" << "rFOURNISSEUR" << false;
    QTest::newRow("invoice customer") << "invoice" << "rCLIENT" << true;
    QTest::newRow("mission finder customer") << "finder" << "cCLIENT" << true;
}

// A customer or supplier picker that gets the focus orders its shared list by the column it
// shows (the list was left ordered by code by another window), so typing runs down the names.
void TestFleetWindows::pickerOrdersItsList()
{
    QFETCH(QString, window);
    QFETCH(QString, picker);
    QFETCH(bool, customers);
    if (window == QLatin1String("invoice"))
        Open(QStringLiteral("Facture de vente"), QStringLiteral("TTPMF"));
    else
        Open(QStringLiteral("Missions"), QStringLiteral("TMissions"));
    QWidget *host = Operator::ActiveWindow();
    QVERIFY(host);
    auto *fleet = qobject_cast<TFleetWindow *>(host);
    QVERIFY(fleet);
    if (window == QLatin1String("finder")) {
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_F, Qt::ControlModifier);
        Operator::Settle(100);
        QVERIFY(fleet->Finder);
        host = fleet->Finder;
    } else if (fleet->ShownPage() != QLatin1String("SheetPage")) {
        QVERIFY(Operator::ClickRow(fleet->Finder->Grid, QStringLiteral("NUMERO"),
                                   fleet->Finder->List->FieldByName(QStringLiteral("NUMERO"))->AsInteger()));
        Operator::Click(fleet->Finder->Selectionner);
        Operator::Settle(100);
    }
    TDataSet *shared = customers ? static_cast<TDataSet *>(DM->CX) : DM->FX;
    // Another window left the list ordered by code.
    shared->setIndexFieldNames(QStringLiteral("CODE"));
    auto *p = host->findChild<TqoDBLookupEdit *>(picker);
    QVERIFY(p);
    QVERIFY(Operator::FocusOn(p));
    QCOMPARE(shared->IndexFieldNames(), QStringLiteral("RSOUNOM"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    if (window == QLatin1String("finder")) {
        Operator::Key(Qt::Key_Escape);
        Operator::Settle(50);
    }
}

// The delete button sits on the invoice's current mission: Down in the grid carries it to the next
// row, a click on it takes that mission off (after its question) and the one that followed becomes
// current; with no mission left it goes and the customer may change again.
void TestFleetWindows::deleteButtonRidesTheCurrentMission()
{
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO FACTURE (CODE, NATURE, PREFIXE, NUMERO, CLIENT, OPDATE) "
                                          "VALUES (300, 1, %1, 7, %2, CURRENT_DATE)")
                               .arg(Year())
                               .arg(Customer)));
    for (int n : {10, 11, 12})
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, ITINERAIRE, "
                                              "PRODUIT, PUHT, TTVA, FACTURE) VALUES (%1, %2, %5, CURRENT_DATE, %3, 1, "
                                              "1, %4, 0, 300)")
                                   .arg(300 + n)
                                   .arg(Year())
                                   .arg(Customer)
                                   .arg((n - 9) * 100)
                                   .arg(n)));
    Open(QStringLiteral("Facture de vente"), QStringLiteral("TTPMF"), true);
    TTPMF *t = Invoices();
    QVERIFY(t);
    SalesSteps::TypeNumber(t->eNUMERO, 7);
    TDataSet *df = t->Data->DF;
    QCOMPARE(df->RecordCount(), 3);
    QVERIFY(t->MinusDF->isVisible());
    QCOMPARE(t->MinusDF->parentWidget(), t->DF_G->viewport());
    const auto rowTop = [t](int Row) { return t->DF_G->PaintedTitleHeight() + Row * t->DF_G->RowHeight(); };
    QVERIFY(Operator::ClickRow(t->DF_G, QStringLiteral("NUMERO"), 10, 1));
    Operator::Settle(20);
    QCOMPARE(t->MinusDF->y(), rowTop(0));
    Operator::Key(Qt::Key_Down);
    QCOMPARE(df->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 11);
    Operator::Settle(20);
    QCOMPARE(t->MinusDF->y(), rowTop(1));
    QCOMPARE(t->MinusDF->toolTip(), QStringLiteral("Supprime cette ligne"));

    Operator::ClearMessages();
    Operator::Answer(QStringLiteral("supprimer cette mission"), 6);
    Operator::Click(t->MinusDF);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer cette mission ?")});
    QVERIFY(Operator::Value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=311")).isNull());
    QCOMPARE(df->RecordCount(), 2);
    QCOMPARE(df->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 12);
    Operator::Settle(20);
    QCOMPARE(t->MinusDF->y(), rowTop(1));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT HT FROM FACTURE WHERE CODE=300")).toDouble(), 400.0);

    for (int left : {1, 0}) {
        Operator::Answer(QStringLiteral("supprimer cette mission"), 6);
        Operator::Click(t->MinusDF);
        Operator::Settle(100);
        QCOMPARE(df->RecordCount(), left);
    }
    QVERIFY(!t->MinusDF->isVisible());
    QVERIFY(t->rxClient->isEnabled());
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM MISSIONS WHERE FACTURE=300")).toInt(), 0);
}

// A year of many missions opens on its last one without reading the year; Ctrl+D goes to the
// first, Ctrl+P before the first one held, a typed number or a mission chosen in the finder reads
// the rest. The finder opens on the year's end as well.
void TestFleetWindows::longYearShownFromItsEnd()
{
    QVERIFY(Operator::Exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 1000; BEGIN WHILE (N < 1450) DO BEGIN "
                       "INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, ITINERAIRE, PRODUIT, PUHT, TTVA) "
                       "VALUES (:N, %1, :N, CURRENT_DATE, %2, 1, 1, 100, 0); N = N + 1; END END")
            .arg(Year())
            .arg(Customer)));
    const auto number = [] { return Missions()->Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger(); };
    const auto key = [](int K) {
        Operator::MainWindowActive();
        Operator::Key(K, Qt::ControlModifier);
        Operator::Settle(100);
    };
    Open(QStringLiteral("Missions"), QStringLiteral("TMissions"), true);
    QCOMPARE(Missions()->eNUMERO->text(), QStringLiteral("1449"));
    QVERIFY(!Missions()->Data->HoldsWholeYear());
    const int total = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM MISSIONS")).toInt();
    QVERIFY(Missions()->Data->Missions->RecordCount() < total);
    key(Qt::Key_D);
    QCOMPARE(number(), 1);
    QCOMPARE(Missions()->eNUMERO->text(), QStringLiteral("1"));
    QCOMPARE(Missions()->Data->Missions->RecordCount(), total);

    // Ctrl+P from the end walks back past the first mission held.
    Open(QStringLiteral("Missions"), QStringLiteral("TMissions"), true);
    const int held = Missions()->Data->Missions->RecordCount();
    for (int i = 1; i <= held; ++i)
        key(Qt::Key_P);
    QCOMPARE(number(), 1449 - held);
    QCOMPARE(Missions()->eNUMERO->text(), QString::number(1449 - held));

    Open(QStringLiteral("Missions"), QStringLiteral("TMissions"), true);
    SalesSteps::TypeNumber(Missions()->eNUMERO, 3);
    QCOMPARE(number(), 3);

    Open(QStringLiteral("Missions"), QStringLiteral("TMissions"), true);
    key(Qt::Key_F);
    TFleetFinder *finder = Missions()->Finder;
    QVERIFY(finder);
    // The finder too opens on the year's end, its rows counted, every one in its place.
    TDataSet *list = finder->List;
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 1449);
    QCOMPARE(list->RecordCount(), total);
    QCOMPARE(list->FieldByName(QStringLiteral("Denomination"))->AsString(), QStringLiteral("Transports Atlas"));
    QVERIFY(Operator::ClickRow(finder->Grid, QStringLiteral("NUMERO"), 2));
    Operator::Click(finder->Selectionner);
    Operator::Settle(100);
    QCOMPARE(Missions()->ShownPage(), QStringLiteral("SheetPage"));
    QCOMPARE(number(), 2);
    QCOMPARE(Missions()->eNUMERO->text(), QStringLiteral("2"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

OPERATOR_TEST_MAIN(TestFleetWindows)
#include "tst_fleet_windows.moc"
