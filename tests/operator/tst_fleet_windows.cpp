#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/TRefTableF.h"
#include "documents/lineentry/GridRowEditor.h"
#include "platform/data/SqlDataSet.h"
#include "sales/fleet/DataFTPM.h"
#include "sales/fleet/DataMissions.h"
#include "sales/fleet/FactureTPM.h"
#include "sales/fleet/FleetFinder.h"
#include "sales/fleet/Missions.h"
#include "sales/orders/DevisTPM.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// The transport company's mission and mission invoice windows as the operator works them from
// the ribbon's "TPM": a mission typed and saved with Ctrl+E, invoiced from the invoice window's
// "Missions" page, taken off again and the invoice deleted; the finder (Ctrl+F) showing the
// mission chosen; the pickers ordering their lists; a transport quote typed and printed. The
// folder is read back after each step.
class TestFleetWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void missionTypedAndInvoiced();
    void finderShowsTheMissionChosen();
    void numberTypedShowsItsMission();
    void pickerOrdersItsList_data();
    void pickerOrdersItsList();
    void transportQuoteByKeys();
    void deleteButtonRidesTheCurrentMission();
    void longYearShownFromItsEnd();
    void refusedSaveKeepsWhatIsShown();
    void detailGridsTypedInPlace_data();
    void detailGridsTypedInPlace();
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

// The window of the ribbon's "TPM" page, opened afresh (Fresh: its tab closed first).
void Open(const QString &Button, const QString &Class, bool Fresh = false)
{
    Operator::ClearMessages();
    if (Fresh && Operator::ActiveClass() != Class && Operator::Ribbon(QStringLiteral("TPM"), Button))
        Operator::WaitForWindow(Class);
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

} // namespace

void TestFleetWindows::initTestCase()
{
    // A transport company; a customer, a route, a kind of goods, a driver and a loading the
    // sheet picks by their labels.
    for (const QString &sql :
         {QStringLiteral("UPDATE ENTREPRISE SET TG = 4"),
          QStringLiteral(
              "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (%1, 'TA01', 'Transports "
              "Atlas', 1)")
              .arg(Customer),
          QStringLiteral(
              "INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION, RETOUR, DISTANCE) VALUES (1, 'Blida', "
              "'Oran', 0, 420)"),
          QStringLiteral("INSERT INTO PT (CODE, LIBELLE) VALUES (1, 'Ciment')"),
          QStringLiteral("INSERT INTO CHAUFFEURS (CODE, CODE_TIERS, NAME) VALUES (1, 'CH1', 'Karim Benali')"),
          QStringLiteral("INSERT INTO TC (CODE, LIBELLE) VALUES (1, 'Benne')")})
        QVERIFY2(Operator::Exec(sql), qPrintable(sql));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestFleetWindows::missionTypedAndInvoiced()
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

    // F11 prints the mission shown.
    QVERIFY(SalesSteps::PrintedWith(Qt::Key_F11).contains(QStringLiteral("Mission N° 00001")));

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
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=%1").arg(mission)).toInt(),
        invoice);
    QCOMPARE(t->Data->Missions->RecordCount(), 0);
    QCOMPARE(t->Data->DF->RecordCount(), 1);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT HT FROM FACTURE WHERE CODE=%1").arg(invoice)).toDouble(),
             250.0);
    // With a mission on it, the customer stays.
    QVERIFY(Operator::ShowTab(t->CorpsBL, t->CorpsBL->tabText(0)));
    QVERIFY(!t->rxClient->isEnabled());
    QVERIFY(t->MinusDF->isVisible());
    // Printed with French amounts.
    const QString invoiceText = SalesSteps::PrintedWith(Qt::Key_F11);
    QVERIFY2(invoiceText.contains(QStringLiteral("Facture N° 00001")) &&
                 invoiceText.contains(QRegularExpression(QStringLiteral("Total HT\\s+250,00"))),
             qPrintable(invoiceText));

    // Taken off the invoice: one question, the mission back on the list to invoice.
    Operator::ClearMessages();
    Operator::Answer(QStringLiteral("supprimer cette mission"), 6);
    Operator::Click(t->MinusDF);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer cette mission ?")});
    QVERIFY(
        Operator::Value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=%1").arg(mission)).isNull());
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
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=%1").arg(mission)).toInt(),
        invoice);
    Operator::Answer(question, 6);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList(2, question));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM FACTURE WHERE NATURE=1")).toInt(), 0);
    QVERIFY(
        Operator::Value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=%1").arg(mission)).isNull());
}

// Ctrl+F shows the finder on the year's missions with their driver and route; its pickers narrow
// the list; the row chosen with "Sélectionner" becomes the mission shown.
void TestFleetWindows::finderShowsTheMissionChosen()
{
    // Missions 2 (with its driver and loading type) and 3 of the working year, beside the one
    // typed; one of the year before, which the finder never lists.
    const int year = Operator::Value(QStringLiteral("SELECT MAX(PREFIXE) FROM MISSIONS")).toInt();
    for (int n : {2, 3})
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, ITINERAIRE, "
                           "PRODUIT, CHAUFFEUR, TC, PUHT, TTVA) VALUES (%1, %2, %3, CURRENT_DATE, "
                           "%4, 1, 1, %5, %5, 100, 0)")
                .arg(100 + n)
                .arg(year)
                .arg(n)
                .arg(Customer)
                .arg(n == 2 ? QStringLiteral("1") : QStringLiteral("NULL"))));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, ITINERAIRE, "
                       "PRODUIT, PUHT, TTVA) VALUES (109, %1, 9, DATEADD(-1 YEAR TO CURRENT_DATE), "
                       "%2, 1, 1, 100, 0)")
            .arg(year - 1)
            .arg(Customer)));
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
    // The mission shown is the current row.
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(),
             w->Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger());
    QVERIFY(Operator::ClickRow(finder->Grid, QStringLiteral("NUMERO"), 2));
    QCOMPARE(list->FieldByName(QStringLiteral("NomChauffeur"))->AsString(), QStringLiteral("Karim Benali"));
    QCOMPARE(list->FieldByName(QStringLiteral("Marchandise"))->AsString(), QStringLiteral("Ciment"));
    QCOMPARE(list->FieldByName(QStringLiteral("Itinéraire"))->AsString(), QStringLiteral("Blida->Oran"));

    // The loading type picked alone waits for the next search; the driver picked searches with
    // both: mission 1 has the driver and no loading type, mission 2 both.
    Pick(finder->findChild<TqoDBLookupEdit *>(QStringLiteral("cTC")), QStringLiteral("Benne"));
    Operator::Settle(100);
    QCOMPARE(list->RecordCount(), 3);
    Pick(finder->findChild<TqoDBLookupEdit *>(QStringLiteral("cCHAUFFEUR")), QStringLiteral("Karim"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(list->RecordCount(), 1);
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 2);
    QVERIFY(Operator::ClickRow(finder->Grid, QStringLiteral("NUMERO"), 2));
    Operator::Click(finder->Selectionner);
    Operator::Settle(100);
    QCOMPARE(w->ShownPage(), QStringLiteral("SheetPage"));
    QCOMPARE(w->Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 2);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// The number typed + Enter: an unknown number leaves the mission shown without a word; a known
// one shows its mission after what was typed on the one shown is saved; F11 then prints it alone.
void TestFleetWindows::numberTypedShowsItsMission()
{
    Open(QStringLiteral("Missions"), QStringLiteral("TMissions"), true);
    TMissions *w = Missions();
    QVERIFY(w);
    if (w->ShownPage() != QLatin1String("SheetPage")) {
        QVERIFY(Operator::ClickRow(w->Finder->Grid, QStringLiteral("NUMERO"), 3));
        Operator::Click(w->Finder->Selectionner);
        Operator::Settle(100);
    }
    QCOMPARE(w->Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 3);
    SalesSteps::TypeOver(w->eNUMERO, QStringLiteral("77"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(w->Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 3);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    TypeInto("ePUHT", QStringLiteral("175"));
    SalesSteps::TypeOver(w->eNUMERO, QStringLiteral("2"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(w->Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 2);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PUHT FROM MISSIONS WHERE NUMERO=3")).toDouble(), 175.0);
    const QString text = SalesSteps::PrintedWith(Qt::Key_F11);
    QVERIFY2(text.contains(QStringLiteral("Mission N° 00002")) && !text.contains(QStringLiteral("00003")),
             qPrintable(text));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // On the invoices, what was typed is saved before the invoice of the typed number comes.
    const int year = Operator::Value(QStringLiteral("SELECT MAX(PREFIXE) FROM MISSIONS")).toInt();
    for (int n : {1, 2})
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO FACTURE (CODE, NATURE, PREFIXE, NUMERO, CLIENT, OPDATE) "
                           "VALUES (%1, 1, %2, %3, %4, CURRENT_DATE)")
                .arg(700 + n)
                .arg(year)
                .arg(n)
                .arg(Customer)));
    Open(QStringLiteral("Facture de vente"), QStringLiteral("TTPMF"), true);
    TTPMF *t = Invoices();
    QVERIFY(t);
    if (t->ShownPage() != QLatin1String("SheetPage")) {
        QVERIFY(Operator::ClickRow(t->Finder->Grid, QStringLiteral("NUMERO"), 2));
        Operator::Click(t->Finder->Selectionner);
        Operator::Settle(100);
    }
    QCOMPARE(t->eNUMERO->text(), QStringLiteral("2"));
    TypeInto("eINFOS", QStringLiteral("Payable sous 30 jours"));
    SalesSteps::TypeOver(t->eNUMERO, QStringLiteral("1"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT INFOS FROM FACTURE WHERE CODE=702")).toString(),
             QStringLiteral("Payable sous 30 jours"));
    QCOMPARE(t->Data->Facture->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 1);
    const QString invoice = SalesSteps::PrintedWith(Qt::Key_F11);
    QVERIFY2(invoice.contains(QStringLiteral("Facture N° 00001")) &&
                 invoice.count(QStringLiteral("Total HT")) == 1,
             qPrintable(invoice));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

void TestFleetWindows::pickerOrdersItsList_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("picker");
    QTest::addColumn<bool>("customers"); // the shared list of customers, else of suppliers
    QTest::newRow("mission customer") << "missions"
                                      << "rCLIENT" << true;
    QTest::newRow("mission subcontractor") << "missions"
                                           << "rFOURNISSEUR" << false;
    QTest::newRow("invoice customer") << "invoice"
                                      << "rCLIENT" << true;
    QTest::newRow("mission finder customer") << "finder"
                                             << "cCLIENT" << true;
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

// A transport quote typed with the keys: F4 begins a transport line, Enter goes through the row
// and writes it from the last editor; it numbers apart from the quotes, its totals come from its
// transport lines, an incomplete line is refused, and F11 prints it as a transport quote.
void TestFleetWindows::transportQuoteByKeys()
{
    // A quote of the ordinary kind already holds number 1 of the year.
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO DEVIS (ID, NUMERO, NATURE, CLIENT, OPDATE, CREATION) "
                       "VALUES (9001, 1, 0, %1, CURRENT_DATE, EXTRACT(YEAR FROM CURRENT_DATE))")
            .arg(Customer)));
    Open(QStringLiteral("Devis"), QStringLiteral("TFDevisTPM"));
    auto *w = Operator::Active<TFDevisTPM>();
    QVERIFY(w);
    SalesSteps::BeginDocument(QStringLiteral("TA01"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w->eCODE->text(), QStringLiteral("1"));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eItineraire));
    // A list takes its choice by the first letters typed.
    for (QComboBox *list : {w->eItineraire, w->eTC, w->ePT}) {
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(list));
        Operator::Enter(list == w->ePT ? QStringLiteral("C") : QStringLiteral("B"));
    }
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eDistance));
    Operator::Enter(QStringLiteral("120"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->ePUHT));
    Operator::Enter(QStringLiteral("2"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eTVATPM));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("19"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eRemiseTPM));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString id = w->Frame()->DocumentKey().toString();
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT NATURE, NUMERO, MHT FROM DEVIS WHERE ID=%1").arg(id)),
             (QList<QVariantList>{{1, 1, 240.0}}));
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT ITINERAIRE || ':' || TC || ':' || PT || ':' || CAST(DISTANCE AS "
                                "INTEGER) || '@' || CAST(PUHT AS INTEGER) FROM DEVIS_TPM WHERE ID=%1")
                     .arg(id))
                 .toString(),
             QStringLiteral("1:1:1:120@2"));

    // The row is ready for the next line: without a route nothing is written.
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eItineraire));
    QCOMPARE(w->eItineraire->currentIndex(), 0);
    for (int i = 0; i < 3; ++i)
        Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eDistance));
    Operator::Enter(QStringLiteral("80"));
    for (int i = 0; i < 3; ++i)
        Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Choisissez l'itinéraire de la ligne.")});
    Operator::ClearMessages();
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DEVIS_TPM WHERE ID=%1").arg(id)).toInt(),
             1);

    QVERIFY(Operator::MainWindowActive());
    const QString text = SalesSteps::PrintedWith(Qt::Key_F11);
    QVERIFY2(text.contains(QStringLiteral("Devis transport N°")) &&
                 text.contains(QStringLiteral("Blida->Oran")) && text.contains(QStringLiteral("Ciment")),
             qPrintable(text));
}

// The delete button sits on the invoice's current mission: Down in the grid carries it to the
// next row, a click on it takes that mission off (after its question) and the one that followed
// becomes current; with no mission left it goes and the customer may change again.
void TestFleetWindows::deleteButtonRidesTheCurrentMission()
{
    const int year = Operator::Value(QStringLiteral("SELECT MAX(PREFIXE) FROM MISSIONS")).toInt();
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO FACTURE (CODE, NATURE, PREFIXE, NUMERO, CLIENT, OPDATE) "
                                      "VALUES (730, 1, %1, 30, %2, CURRENT_DATE)")
                           .arg(year)
                           .arg(Customer)));
    for (int n : {1, 2, 3})
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, "
                                              "ITINERAIRE, PRODUIT, PUHT, TTVA, FACTURE) VALUES (%1, %2, %3, "
                                              "CURRENT_DATE, %4, 1, 1, %5, 0, 730)")
                                   .arg(730 + n)
                                   .arg(year)
                                   .arg(30 + n)
                                   .arg(Customer)
                                   .arg(n * 100)));
    Open(QStringLiteral("Facture de vente"), QStringLiteral("TTPMF"), true);
    TTPMF *t = Invoices();
    QVERIFY(t);
    if (t->ShownPage() != QLatin1String("SheetPage")) {
        QVERIFY(Operator::ClickRow(t->Finder->Grid, QStringLiteral("NUMERO"), 30));
        Operator::Click(t->Finder->Selectionner);
        Operator::Settle(100);
    } else {
        SalesSteps::TypeNumber(t->eNUMERO, 30);
    }
    QCOMPARE(t->Data->Facture->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 30);
    TDataSet *df = t->Data->DF;
    QCOMPARE(df->RecordCount(), 3);
    QVERIFY(t->MinusDF->isVisible());
    QCOMPARE(t->MinusDF->parentWidget(), t->DF_G->viewport());
    const auto rowTop = [t](int Row) { return t->DF_G->PaintedTitleHeight() + Row * t->DF_G->RowHeight(); };
    QVERIFY(Operator::ClickRow(t->DF_G, QStringLiteral("NUMERO"), 31, 1));
    Operator::Settle(50);
    QCOMPARE(t->MinusDF->y(), rowTop(0));
    Operator::Key(Qt::Key_Down);
    Operator::Settle(50);
    QCOMPARE(df->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 32);
    QCOMPARE(t->MinusDF->y(), rowTop(1));
    QCOMPARE(t->MinusDF->toolTip(), QStringLiteral("Supprime cette ligne"));

    const QString question = QStringLiteral("Êtes vous sûr de vouloir supprimer cette mission ?");
    Operator::ClearMessages();
    Operator::Answer(question, 6);
    Operator::Click(t->MinusDF);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList{question});
    QVERIFY(Operator::Value(QStringLiteral("SELECT FACTURE FROM MISSIONS WHERE CODE=732")).isNull());
    QCOMPARE(df->RecordCount(), 2);
    QCOMPARE(df->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 33);
    QCOMPARE(t->MinusDF->y(), rowTop(1));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT HT FROM FACTURE WHERE CODE=730")).toDouble(), 400.0);

    for (int left : {1, 0}) {
        Operator::Answer(question, 6);
        Operator::Click(t->MinusDF);
        Operator::Settle(100);
        QCOMPARE(df->RecordCount(), left);
    }
    QVERIFY(!t->MinusDF->isVisible());
    QVERIFY(t->rxClient->isEnabled());
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM MISSIONS WHERE FACTURE=730")).toInt(), 0);
}

// A year of many missions opens on its last one without reading the year; going back to the
// first (Ctrl+D), before the first one held (Ctrl+P), to a typed number or to a mission chosen
// in the finder reads the rest. The finder opens on the year's end as well.
void TestFleetWindows::longYearShownFromItsEnd()
{
    const int year = Operator::Value(QStringLiteral("SELECT MAX(PREFIXE) FROM MISSIONS")).toInt();
    // The numbers the year lacks up to 450, beside those of the missions typed before.
    const int last = 450;
    QVERIFY(Operator::Exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= %1) DO BEGIN "
                       "IF (NOT EXISTS (SELECT 1 FROM MISSIONS WHERE PREFIXE=%2 AND NUMERO=:N)) "
                       "THEN INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, OPDATE, CLIENT, "
                       "ITINERAIRE, PRODUIT, PUHT, TTVA) VALUES (10000 + :N, %2, :N, CURRENT_DATE, "
                       "%3, 1, 1, 100, 0); N = N + 1; END END")
            .arg(last)
            .arg(year)
            .arg(Customer)));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM MISSIONS WHERE PREFIXE=%1").arg(year)).toInt(),
        last);
    const auto number = [] {
        return Missions()->Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
    };
    const auto navigate = [](Qt::Key Key) {
        Operator::MainWindowActive();
        Operator::Key(Key, Qt::ControlModifier);
        Operator::Settle(100);
    };
    const auto openAfresh = [] {
        Open(QStringLiteral("Missions"), QStringLiteral("TMissions"), true);
        QVERIFY(Missions());
        if (Missions()->ShownPage() != QLatin1String("SheetPage")) {
            Operator::Click(Missions()->Finder->Selectionner);
            Operator::Settle(100);
        }
    };

    openAfresh();
    TMissions *w = Missions();
    QCOMPARE(w->eNUMERO->text(), QString::number(last));
    QVERIFY(!w->Data->HoldsWholeYear());
    QVERIFY(w->Data->Missions->RecordCount() < last);
    navigate(Qt::Key_D);
    QCOMPARE(number(), 1);
    QCOMPARE(w->eNUMERO->text(), QStringLiteral("1"));
    QCOMPARE(w->Data->Missions->RecordCount(), last);

    // Ctrl+P on the first mission held shows the one before it.
    openAfresh();
    w = Missions();
    QVERIFY(!w->Data->HoldsWholeYear());
    TDataSet *held = w->Data->Missions;
    held->First();
    const int first = number();
    QVERIFY(first > 1);
    held->Next();
    navigate(Qt::Key_P);
    QCOMPARE(number(), first);
    navigate(Qt::Key_P);
    QCOMPARE(number(), first - 1);
    QCOMPARE(w->eNUMERO->text(), QString::number(first - 1));

    openAfresh();
    w = Missions();
    SalesSteps::TypeNumber(w->eNUMERO, 3);
    QCOMPARE(number(), 3);

    // The finder too opens on the year's end, its rows counted, every one in its place.
    openAfresh();
    w = Missions();
    navigate(Qt::Key_F);
    QVERIFY(w->Finder);
    TDataSet *list = w->Finder->List;
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), last);
    // the count of the year lands from the background, after the last rows are shown
    QTRY_COMPARE(list->RecordCount(), last);
    QCOMPARE(list->FieldByName(QStringLiteral("Denomination"))->AsString(),
             QStringLiteral("Transports Atlas"));
    // A number typed in the finder goes to its row, far from the end.
    SalesSteps::TypeOver(w->Finder->eNUMERO, QStringLiteral("2"));
    Operator::Settle(100);
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 2);
    Operator::Click(w->Finder->Selectionner);
    Operator::Settle(100);
    QCOMPARE(w->ShownPage(), QStringLiteral("SheetPage"));
    QCOMPARE(number(), 2);
    QCOMPARE(w->eNUMERO->text(), QStringLiteral("2"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// A mission saved without its customer is refused and keeps what was typed: the price shown as
// it is kept, and clicked into, typed over rather than after (450 typed again gave 450450).
void TestFleetWindows::refusedSaveKeepsWhatIsShown()
{
    Open(QStringLiteral("Missions"), QStringLiteral("TMissions"), true);
    TMissions *w = Missions();
    QVERIFY(w);
    // The customer's price stands under its heading.
    auto *heading = Operator::Shown<QLabel>(QStringLiteral("PrixClient"), w);
    QVERIFY(heading);
    QCOMPARE(heading->text(), QStringLiteral("Prix appliqué au client"));
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(w->Data->Missions->State(), dsInsert);
    Operator::Key(Qt::Key_Return);
    TypeInto("ePUHT", QStringLiteral("450"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Le champ 'Client' doit avoir une valeur")});
    QCOMPARE(w->Data->Missions->State(), dsInsert);
    auto *price = Operator::Shown<TqoDBEdit>(QStringLiteral("ePUHT"));
    QVERIFY(price);
    const TField *puht = w->Data->Missions->FieldByName(QStringLiteral("PUHT"));
    QCOMPARE(puht->AsFloat(), 450.0);
    QCOMPARE(price->text(), puht->DisplayText());

    Operator::ClearMessages();
    Operator::Click(price);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(price));
    Operator::Type(QStringLiteral("450"));
    Pick(w->eClient, QStringLiteral("Transports"));
    QCOMPARE(puht->AsFloat(), 450.0);
    Pick(w->eItineraire, QStringLiteral("Blida"));
    Pick(w->eProduit, QStringLiteral("Cim"));
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PUHT FROM MISSIONS WHERE CODE=%1")
                                 .arg(w->Data->Missions->FieldByName(QStringLiteral("CODE"))->AsInteger()))
                 .toDouble(),
             450.0);
}

// The detail grids of the fleet lists are typed in place: the loading type's tariff per
// kilometre (a new row by "+", its distance and price, Enter storing it) and the route's price
// for a kind of goods (its row's price typed over).
void TestFleetWindows::detailGridsTypedInPlace_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("row"); // the detail row typed over (CODE); 0: a new one
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("expected");
    QTest::newRow("tariff per km") << "Types de chargement"
                                   << "TTCF"
                                   << "GPTC" << 0
                                   << QStringList{QStringLiteral("100"), QStringLiteral("12,5")}
                                   << "SELECT PUHT FROM TARIFSTC WHERE TC=1 AND DISTANCE=100" << 12.5;
    QTest::newRow("route price") << "Itinéraires"
                                 << "TFParcours"
                                 << "PricesG" << 1 << QStringList{QStringLiteral("1500")}
                                 << "SELECT PUHT FROM PRIXITINERAIRE WHERE ITINERAIRE=1 AND PT=1" << 1500.0;
}

void TestFleetWindows::detailGridsTypedInPlace()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, grid);
    QFETCH(int, row);
    QFETCH(QStringList, typed);
    QFETCH(QString, stored);
    QFETCH(double, expected);
    Open(button, windowClass, true);
    auto *w = Operator::Active<TRefTableF>();
    QVERIFY(w);
    QVERIFY(Operator::ClickRow(w->Grid, QStringLiteral("CODE"), 1));
    Operator::Settle(100);
    auto *details = Operator::Shown<TProGrid>(grid, w);
    QVERIFY(details);
    auto *lines = details->findChild<TGridRowEditor *>();
    QVERIFY(lines);
    if (row == 0) {
        QVERIFY(lines->Add && lines->Add->isVisible());
        Operator::Click(lines->Add);
    } else {
        QVERIFY(Operator::ClickRow(details, QStringLiteral("CODE"), row));
        Operator::Settle(50);
        QWidget *editor = lines->LandingEditor();
        QVERIFY(editor && editor->isVisible());
        Operator::Click(editor);
    }
    Operator::Settle(50);
    for (const QString &t : typed) {
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(t);
        Operator::Settle(50);
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(stored).toDouble(), expected);
}

OPERATOR_TEST_MAIN(TestFleetWindows)
#include "tst_fleet_windows.moc"
