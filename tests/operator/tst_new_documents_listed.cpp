#include "tests/operator/EntrySteps.h"
#include "tests/operator/PurchaseSteps.h"
#include "tests/operator/SalesSteps.h"

#include "documents/editor/DocumentEditor.h"
#include "platform/data/DataSet.h"

#include <QStackedWidget>
#include <QtTest>

// A document typed in its window and saved with a line, then the list shown again: the list,
// in the order of the numbers and opened on its newest, has it last and stands on it, without
// being read again. Deleted from there, it leaves the list, which stands on the document before
// it, the newest again.
class TestNewDocumentsListed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newDocumentLast_data();
    void newDocumentLast();
};

namespace
{

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// A new document of Class begun as the operator begins one, its party chosen, and the new-line
// row reached with F4.
bool Begin(const QString &Class)
{
    if (Class == QLatin1String("TBE")) {
        if (!PurchaseSteps::NewReceipt())
            return false;
    } else if (Class == QLatin1String("TBLF")) {
        SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), Class);
        SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    } else if (Class == QLatin1String("TCRF")) {
        if (!EntrySteps::BeginStockNote(QStringLiteral("Cessions reçues"), Class, QStringLiteral("eUnit"),
                                        QStringLiteral("Unité S")))
            return false;
    } else if (Class == QLatin1String("TDotation")) {
        // The internal transfers come with the depots, signed in again; this one to the workshop.
        if (!Operator::Exec(
                QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 64)")) ||
            !Operator::ChangeUser(QStringLiteral("Administrateur")))
            return false;
        return EntrySteps::NewDocumentOn("Documents d'achat", "Bon de dotation", "TDotation", [](QWidget *W) {
                   return EntrySteps::TypedInto(W, "eDestination", QStringLiteral("ATE"));
               }) != nullptr;
    } else if (!EntrySteps::BeginStockNote(QStringLiteral("Bons de sortie"), Class)) {
        return false;
    }
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    return Operator::ActiveClass() == Class;
}

} // namespace

void TestNewDocumentsListed::initTestCase()
{
    // Several units (the received transfers), and a unit that cedes goods.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 256)")));
    QVERIFY(Operator::Exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (9809, 'U9', 'Unité Sud', 2)")));
    // Two documents of each kind this year, numbered 9001 and 9002, the higher the older: the
    // list's order is the numbers', not the days'. The received transfers' list orders them by
    // their fiscal year first, which the database gives a new one once it is written.
    for (const auto &[code, numero, daysAgo] : {std::tuple{9801, 9001, 1}, std::tuple{9802, 9002, 3}}) {
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, MP) "
                           "VALUES (%1, %2, 0, 2001, CURRENT_DATE - %3, 1, 1)")
                .arg(code)
                .arg(numero)
                .arg(daysAgo)));
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, CLIENT, "
                           "COMMERCIAL, OPDATE) VALUES (%1, %2, 3, 0, "
                           "EXTRACT(YEAR FROM CURRENT_DATE), 1001, 1, CURRENT_DATE - %3)")
                .arg(code)
                .arg(numero)
                .arg(daysAgo)));
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO CR (CODE, NUMERO, EXERCICE, FOURNISSEUR, OPDATE, "
                           "COMMERCIAL) VALUES (%1, %2, EXTRACT(YEAR FROM CURRENT_DATE), 9809, "
                           "CURRENT_DATE - %3, 1)")
                .arg(code)
                .arg(numero)
                .arg(daysAgo)));
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO DOTATIONS (CODE, NUMERO, EXERCICE, OPDATE, DESTINATION) "
                           "VALUES (%1, %2, EXTRACT(YEAR FROM CURRENT_DATE), CURRENT_DATE - %3, 0)")
                .arg(code)
                .arg(numero)
                .arg(daysAgo)));
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE) "
                           "VALUES (%1, %2, EXTRACT(YEAR FROM CURRENT_DATE), CURRENT_DATE - %3)")
                .arg(code)
                .arg(numero)
                .arg(daysAgo)));
    }
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestNewDocumentsListed::newDocumentLast_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("table");
    // The line: the reference, then what is typed in each control after it, each with Enter.
    QTest::addColumn<QStringList>("line");
    QTest::newRow("goods receipt") << "TBE"
                                   << "BE" << QStringList{"COCA33", "2", "0,6"};
    QTest::newRow("delivery note") << "TBLF"
                                   << "BL" << QStringList{"COCA33", "2", "4,5"};
    QTest::newRow("transfer received") << "TCRF"
                                       << "CR" << QStringList{"COCA33", "2", "0,5"};
    QTest::newRow("issue note") << "TBonDeSortie"
                                << "BS" << QStringList{"COCA33", "", "", "2"};
    QTest::newRow("internal transfer") << "TDotation"
                                       << "DOTATIONS" << QStringList{"COCA33", "2", "2", "2", "0,6"};
}

void TestNewDocumentsListed::newDocumentLast()
{
    QFETCH(QString, windowClass);
    QFETCH(QString, table);
    QFETCH(QStringList, line);
    Operator::ClearMessages();
    QVERIFY(Begin(windowClass));
    auto *w = Operator::Active<TDocumentEditor>();
    QVERIFY(w);
    TDataSet *list = w->HeaderDataSet();
    for (const QString &typed : std::as_const(line))
        Operator::Enter(typed);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int code = list->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const int number =
        Operator::Value(QStringLiteral("SELECT NUMERO FROM %1 WHERE CODE=%2").arg(table).arg(code)).toInt();
    QVERIFY2(number > 9002, qPrintable(QString::number(number)));

    // Back on the list: the new document last, current.
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 0; }));
    Operator::Settle(50);
    QCOMPARE(list->State(), dsBrowse);
    QCOMPARE(list->RecNo(), list->RecordCount());
    QCOMPARE(list->FieldByName(QStringLiteral("CODE"))->AsInteger(), code);
    QCOMPARE(EntrySteps::LastNumbers(list, 3), (QList<int>{9001, 9002, number}));

    // Deleted: it leaves the list, which stands on the document before it, the last.
    // (the navigator asks again for a document that had lines, where the window says so)
    Operator::Answer(QStringLiteral("upprimer"), 6);
    Operator::Answer(QStringLiteral("upprimer"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprimer")));
    Operator::Settle(100);
    QVERIFY2(!Operator::Messages().isEmpty(), qPrintable(Shown()));
    for (const QString &asked : Operator::Messages())
        QVERIFY2(asked.contains(QStringLiteral("upprimer")), qPrintable(Shown()));
    Operator::ClearMessages();
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODE=%2").arg(table).arg(code)).toInt(),
        0);
    QCOMPARE(list->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 9002);
    QCOMPARE(EntrySteps::LastNumbers(list, 2), (QList<int>{9001, 9002}));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

OPERATOR_TEST_MAIN(TestNewDocumentsListed)
#include "tst_new_documents_listed.moc"
