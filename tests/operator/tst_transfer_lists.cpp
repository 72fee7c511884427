#include "tests/support/Operator.h"
#include "tests/operator/EntrySteps.h"
#include "tests/operator/SalesSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/TMF.h"
#include "stock/documents/CRData.h"
#include "stock/documents/CRForm.h"
#include "stock/documents/DotationData.h"
#include "stock/documents/DotationForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QRegularExpression>
#include <QtTest>

// The lists of received transfers and of internal transfers searched as the operator keys
// their criteria on the search page: each criterion narrows the list; the number typed on the
// search page goes to its note while it is typed, and Enter on a number no note has leaves the
// list where it stood, without a message. A click on the title of the received notes' date or
// number orders their list by it.
class TestTransferLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void receivedListFollowsItsCriteria_data();
    void receivedListFollowsItsCriteria();
    void internalListFollowsItsCriteria_data();
    void internalListFollowsItsCriteria();
    void numberFindsItsNote_data();
    void numberFindsItsNote();
    void receivedListSortedByItsTitles();
};

namespace
{
QString numbers(TDataSet *List)
{
    QStringList n;
    for (List->First(); !List->Eof(); List->Next())
        n << List->FieldByName(QStringLiteral("NUMERO"))->AsString();
    return n.join(QLatin1Char(' '));
}

void closeTab()
{
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

QWidget *openList(const QString &Button, const QString &Class)
{
    if (!Operator::Ribbon(Button == QStringLiteral("Cessions reçues") ? QStringLiteral("Stock")
                                                                      : QStringLiteral("Documents d'achat"),
                          Button) ||
        !Operator::WaitForWindow(Class))
        return nullptr;
    Operator::Settle(100);
    return Operator::ActiveWindow();
}

// The criterion keyed as the operator does: a list is dropped down, the entry typed and taken
// with Enter; an edit is typed over and left with Enter.
void keyCriterion(QWidget *Control, const QString &Text)
{
    if (qobject_cast<QComboBox *>(Control)) {
        QVERIFY(Operator::FocusOn(Control));
        Operator::Type(Text);
    } else if (auto *d = qobject_cast<QDateEdit *>(Control)) {
        // "day+9": the day stepped up nine times; "month-11": the month stepped down eleven.
        const QDate before = d->date();
        QVERIFY(Operator::FocusOn(d));
        Operator::Key(Qt::Key_Home);
        const bool month = Text.startsWith(QLatin1String("month"));
        if (month)
            for (int i = 0; i < 3; ++i)
                Operator::Key(Qt::Key_Right);
        const int steps = Text.section(QRegularExpression(QStringLiteral("[+-]")), 1).toInt();
        for (int i = 0; i < steps; ++i)
            Operator::Key(Text.contains(QLatin1Char('+')) ? Qt::Key_Up : Qt::Key_Down);
        // A month stepped keeps the day where the month has it (31 December gives 30 January).
        if (month)
            QCOMPARE(d->date().month(), before.month() - steps);
        else
            QCOMPARE(d->date(), before.addDays(steps));
    } else {
        SalesSteps::TypeOver(Control, Text);
    }
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
}
} // namespace

void TestTransferLists::initTestCase()
{
    // Two units hand goods over; two depots (a list is keyed by its entries' first letters). The received
    // notes: 1 from the north unit early in January (cola), 2 from the south unit later in January (water), 3
    // from the north unit in March (water). The internal transfers: 1 from the own stock to the east depot, 2
    // from it to the workshop, 3 from the west store to the own stock.
    const char *sql[] = {
        "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (7101, 'U1', 'Unité Nord', 2)",
        "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (7102, 'U2', 'Antenne Sud', 2)",
        "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (7201, 'D1', 'Dépôt Est', 3)",
        "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (7202, 'D2', 'Magasin Ouest', 3)",
        "UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 330)",
    };
    for (const char *s : sql)
        QVERIFY2(Operator::Exec(QString::fromUtf8(s)), s);
    const QString jan5 = QStringLiteral("CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-01-05' AS DATE)");
    const QString jan20 = QStringLiteral("CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-01-20' AS DATE)");
    const QString today = QStringLiteral("CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-03-15' AS DATE)");
    const struct {
        int Code, Numero, Unit;
        QString Day;
        int Produit;
    } received[] = {{7301, 1, 7101, jan5, 4}, {7302, 2, 7102, jan20, 5}, {7303, 3, 7101, today, 5}};
    for (const auto &r : received) {
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CR (CODE, NUMERO, EXERCICE, FOURNISSEUR, OPDATE, "
                                              "COMMERCIAL) VALUES (%1, %2, EXTRACT(YEAR FROM CURRENT_DATE), "
                                              "%3, %4, 1)")
                                   .arg(r.Code)
                                   .arg(r.Numero)
                                   .arg(r.Unit)
                                   .arg(r.Day)));
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO DETAILSCR (BE, NL, PRODUIT, LOT, QTE, PUHT) "
                                              "VALUES (%1, 1, %2, 0, 2, 1)")
                                   .arg(r.Code)
                                   .arg(r.Produit)));
    }
    const struct {
        int Code, Numero;
        const char *Origine, *Destination;
        QString Day;
        const char *Be, *Matricule;
    } internal[] = {{7401, 1, "NULL", "7201", jan5, "ENL 100 A", "123 TU 45"},
                    {7402, 2, "7201", "0", jan20, "ENL 200", "77 TN 1"},
                    {7403, 3, "7202", "NULL", today, "ENL 100 B", "123 TU 45"}};
    for (const auto &d : internal) {
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO DOTATIONS (CODE, NUMERO, NATURE, OPDATE, ORIGINE, "
                                          "DESTINATION, BE, MATRICULE, UID) VALUES (%1, %2, 0, %3, %4, %5, "
                                          "'%6', '%7', 1)")
                               .arg(d.Code)
                               .arg(d.Numero)
                               .arg(d.Day, QString::fromLatin1(d.Origine), QString::fromLatin1(d.Destination),
                                    QString::fromLatin1(d.Be), QString::fromLatin1(d.Matricule))));
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO DETAILSDOTATION (DOTATION, LINE, ITEM, PRODUIT, LOT, "
                                          "QTE, MQX) VALUES (%1, 1, 1, 5, 0, 1, 1)")
                               .arg(d.Code)));
    }
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

void TestTransferLists::receivedListFollowsItsCriteria_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("listed");
    QTest::newRow("none: by number, the newest last") << ""
                                                      << ""
                                                      << "1 2 3";
    QTest::newRow("unit") << "eUnitCritere"
                          << "Unité Nord"
                          << "1 3";
    QTest::newRow("other unit") << "eUnitCritere"
                                << "Antenne Sud"
                                << "2";
    QTest::newRow("unit by its code") << "eUnitCodeCritere"
                                      << "U2"
                                      << "2";
    QTest::newRow("product by reference") << "eProduitCritere"
                                          << "COCA33"
                                          << "1";
    QTest::newRow("product by the start of its designation") << "eDesignationCritere"
                                                             << "coca"
                                                             << "1";
    QTest::newRow("reference of no product") << "eProduitCritere"
                                             << "INCONNU"
                                             << "";
    QTest::newRow("from the 10th of January") << "eDebut"
                                              << "day+9"
                                              << "2 3";
    QTest::newRow("up to the end of January") << "eFin"
                                              << "month-11"
                                              << "1 2";
}

void TestTransferLists::receivedListFollowsItsCriteria()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    auto *w = qobject_cast<TCRF *>(openList(QStringLiteral("Cessions reçues"), QStringLiteral("TCRF")));
    QVERIFY(w);
    QCOMPARE(w->Pages->currentIndex(), 0);
    TDataSet *list = w->Data->CR;
    if (!control.isEmpty()) {
        QTRY_COMPARE(numbers(list), QStringLiteral("1 2 3"));
        keyCriterion(Operator::Shown(control, w), typed);
    }
    QTRY_COMPARE(numbers(list), listed);
    if (!listed.isEmpty()) {
        // The list stands on its newest note, the last, whose lines are those shown under it.
        list->Last();
        QCOMPARE(list->RecNo(), list->RecordCount());
        QCOMPARE(w->Data->DetailsBE->FieldByName(QStringLiteral("BE"))->AsInteger(),
                 list->FieldByName(QStringLiteral("CODE"))->AsInteger());
    }
    closeTab();
}

void TestTransferLists::internalListFollowsItsCriteria_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("listed");
    QTest::newRow("none: by number, the newest last") << ""
                                                      << ""
                                                      << "1 2 3";
    QTest::newRow("origin") << "eOrigineCritere"
                            << "Dépôt Est"
                            << "2";
    QTest::newRow("destination") << "eDestinationCritere"
                                 << "Dépôt Est"
                                 << "1";
    QTest::newRow("registration") << "eMatriculeCritere"
                                  << "123"
                                  << "1 3";
    QTest::newRow("a word of the voucher") << "eBECritere"
                                           << "100"
                                           << "1 3";
    QTest::newRow("words of the voucher, any case") << "eBECritere"
                                                    << "b 100"
                                                    << "3";
    QTest::newRow("from the 10th of January") << "eDebut"
                                              << "day+9"
                                              << "2 3";
}

void TestTransferLists::internalListFollowsItsCriteria()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    auto *w =
        qobject_cast<TDotation *>(openList(QStringLiteral("Bon de dotation"), QStringLiteral("TDotation")));
    QVERIFY(w);
    QCOMPARE(w->Pages->currentIndex(), 0);
    TDataSet *list = w->Data->Dotations;
    if (control.isEmpty()) {
        // it opens on its newest note, the last
        QTRY_COMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 3);
        QCOMPARE(list->RecNo(), list->RecordCount());
    } else {
        QTRY_COMPARE(numbers(list), QStringLiteral("1 2 3"));
        keyCriterion(Operator::Shown(control, w), typed);
    }
    QTRY_COMPARE(numbers(list), listed);
    closeTab();
}

void TestTransferLists::numberFindsItsNote_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("received transfers") << "Cessions reçues"
                                        << "TCRF";
    QTest::newRow("internal transfers") << "Bon de dotation"
                                        << "TDotation";
}

void TestTransferLists::numberFindsItsNote()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QWidget *w = openList(button, windowClass);
    QVERIFY(w);
    auto *cr = qobject_cast<TCRF *>(w);
    TDataSet *list = cr ? static_cast<TDataSet *>(cr->Data->CR)
                        : static_cast<TDataSet *>(qobject_cast<TDotation *>(w)->Data->Dotations);
    const auto current = [list] { return list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(); };
    QTRY_COMPARE(list->RecordCount(), 3);

    // On the search page, the note of the number typed, while it is typed.
    Operator::ClearMessages();
    auto *search = Operator::Shown<QLineEdit>(QStringLiteral("eNumeroCritere"), w);
    QVERIFY(search);
    QVERIFY(Operator::FocusOn(search));
    Operator::Type(QStringLiteral("2"));
    Operator::Settle(50);
    QCOMPARE(current(), 2);

    // On the note, Enter on a number no note has: the list stays on note 2, nothing is said.
    auto *grid = Operator::Shown<TProGrid>(cr ? QStringLiteral("Grille") : QStringLiteral("GDotations"), w);
    QVERIFY(grid);
    QVERIFY(Operator::ClickRow(grid, QStringLiteral("NUMERO"), 2, 1, true));
    Operator::Settle(100);
    QCOMPARE(qobject_cast<TDocumentEditor *>(w)->Pages->currentIndex(), 1);
    auto *number = Operator::Shown<QLineEdit>(QStringLiteral("eCODE"), w);
    QVERIFY(number);
    SalesSteps::TypeOver(number, QStringLiteral("99"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(current(), 2);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('\n'))));
    // A number that a note has goes to that note.
    SalesSteps::TypeOver(number, QStringLiteral("3"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(current(), 3);
    closeTab();
}

void TestTransferLists::receivedListSortedByItsTitles()
{
    // Note 1 dated after note 2: the date's order is not the number's.
    const auto dated = [](const char *Day) {
        return Operator::Exec(QStringLiteral("UPDATE CR SET OPDATE = CAST(EXTRACT(YEAR FROM CURRENT_DATE) || "
                                             "'-%1' AS DATE) WHERE CODE=7301")
                                  .arg(QLatin1String(Day)));
    };
    QVERIFY(dated("01-25"));
    auto *w = qobject_cast<TCRF *>(openList(QStringLiteral("Cessions reçues"), QStringLiteral("TCRF")));
    QVERIFY(w);
    TDataSet *list = w->Data->CR;
    QTRY_COMPARE(numbers(list), QStringLiteral("1 2 3"));
    auto *grid = Operator::Shown<TProGrid>(QStringLiteral("Grille"), w);
    QVERIFY(grid);
    const auto clickTitle = [grid](const char *Field) { EntrySteps::ClickTitle(grid, Field); };
    clickTitle("OPDATE");
    QCOMPARE(numbers(list), QStringLiteral("2 1 3"));
    clickTitle("NUMERO");
    QCOMPARE(numbers(list), QStringLiteral("1 2 3"));
    // another title orders nothing
    clickTitle("OPDATE");
    clickTitle("MATRICULE");
    QCOMPARE(numbers(list), QStringLiteral("2 1 3"));
    closeTab();
    QVERIFY(dated("01-05"));
}

OPERATOR_TEST_MAIN(TestTransferLists)
#include "tst_transfer_lists.moc"
