#include "tests/operator/GestureSteps.h"
#include "tests/operator/PurchaseSteps.h"
#include "tests/operator/SalesSteps.h"

#include "components/qoExDBEdit.h"
#include "core/mainwindow/TMF.h"
#include "documents/editor/DocumentEditor.h"
#include "purchasing/documents/BE.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "sales/documents/SalesEditor.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// What the operator typed in a document's header is not dropped by what he does next: a saved
// document with a line, a text typed into one of its header fields and left with Tab (no Ctrl+E),
// then one gesture: "Nouveau" then "Annuler", another window's tab and back (then the tab
// closed), the tab closed, the program closed (the copy question answered "Annuler"). (The bar
// keeps the other documents and the list out of reach until the header is saved or cancelled.) The text is
// then read back from the document it was typed on.
class TestHeaderGestures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typedHeaderKept_data();
    void typedHeaderKept();
};

namespace
{

const char *const Gestures[] = {"Nouveau", "other tab", "tab closed", "quit"};

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// A new document of the window saved with one line; its header field the test types into, and
// its table.
struct Document {
    QWidget *Field = nullptr;
    QString Table, Column;
    int Code = 0;
};

Document SalesDocument(bool Invoice)
{
    SalesSteps::OpenSalesWindow(Invoice ? QStringLiteral("Factures") : QStringLiteral("Bon de livraison"),
                                Invoice ? QStringLiteral("TFactureF") : QStringLiteral("TBLF"));
    SalesSteps::BeginDocument(QStringLiteral("CL0002"));
    SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("4"));
    TSalesEditor *w = SalesSteps::Editor();
    if (!w)
        return {};
    auto *h = w->findChild<TDocumentHeaderWidgets *>();
    return {h ? h->eInfos : nullptr, QStringLiteral("BL"), QStringLiteral("INFOS"),
            w->Frame()->DocumentKey().toInt()};
}

Document Receipt()
{
    TBE *w = PurchaseSteps::NewReceipt();
    if (!w)
        return {};
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("0,6"));
    return {w->NFactLiv, QStringLiteral("BE"), QStringLiteral("LIVFACT"),
            w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger()};
}

} // namespace

void TestHeaderGestures::initTestCase()
{
    // Another note, invoice and receipt to be shown by the bar.
    for (const int complement : {3, 10})
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, "
                           "OPDATE) VALUES (%1, 700, %2, %3, 1001, 1, CURRENT_DATE - 1)")
                .arg(9600 + complement)
                .arg(complement)
                .arg(complement == 10 ? 7 : 0)));
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, MP) "
                                      "VALUES (9701, 700, 0, 2001, CURRENT_DATE - 1, 1, 1)")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestHeaderGestures::typedHeaderKept_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("gesture");
    for (const char *w : {"delivery note", "invoice", "goods receipt"})
        for (int g = 0; g < int(std::size(Gestures)); ++g)
            QTest::addRow("%s: %s", w, Gestures[g]) << QString::fromLatin1(w) << g;
}

void TestHeaderGestures::typedHeaderKept()
{
    QFETCH(QString, window);
    QFETCH(int, gesture);
    const QString g = QString::fromLatin1(Gestures[gesture]);
    GestureSteps::CloseWindows();
    Operator::ClearMessages();
    const Document d = window == QLatin1String("goods receipt")
                           ? Receipt()
                           : SalesDocument(window == QLatin1String("invoice"));
    QVERIFY2(d.Field && d.Code, qPrintable(Shown()));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString cls = Operator::ActiveClass();
    QVERIFY(Operator::Active<TDocumentEditor>());

    const QString typed = QStringLiteral("Réf G%1").arg(gesture + 1);
    SalesSteps::TypeOver(d.Field, typed);
    Operator::Key(Qt::Key_Tab);
    Operator::Settle(50);

    if (g == QLatin1String("Nouveau")) {
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        Operator::Settle(100);
        Operator::Answer(QStringLiteral("abandonner"), 6);
        QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
        Operator::Settle(100);
    } else if (g == QLatin1String("other tab")) {
        // Back on it, the typing is there still, and closing it keeps it.
        QVERIFY(GestureSteps::ThroughAnotherTab(cls));
        GestureSteps::CloseWindows();
    } else if (g == QLatin1String("tab closed")) {
        GestureSteps::CloseWindows();
    } else if (g == QLatin1String("quit")) {
        GestureSteps::QuitCancelled();
    }

    const QStringList messages = GestureSteps::MessagesBesidesTheCopyQuestion();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT %1 FROM %2 WHERE CODE=%3").arg(d.Column, d.Table).arg(d.Code))
            .toString(),
        typed);
}

OPERATOR_TEST_MAIN(TestHeaderGestures)
#include "tst_header_gestures.moc"
