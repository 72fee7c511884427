#include "tests/operator/SalesSteps.h"

#include "components/qoDataSet.h"
#include "sales/documents/DocumentPages.h"
#include "sales/documents/ListCriteria.h"
#include "sales/documents/SalesEditor.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>

// The lists of delivery notes and of invoices narrowed as the operator types their criteria: the
// customer by code or by the start of his name with Enter, a product by its reference with Enter,
// the words of the removal voucher as they are typed; a customer nobody has is refused in French
// and the list left whole.
class TestDocumentLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listNarrowed_data();
    void listNarrowed();
};

namespace
{

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// Three documents of today of each kind, numbered 1 to 3 from key First: the first to CL0001 with
// a coffee, taken at the port; the second to CL0002 with a tea, at the port; the third to CL0002
// with a coffee, at the station.
bool AddDocuments(int First, int Complement, int Detail)
{
    const struct {
        int Customer, Product;
        const char *Voucher;
    } rows[] = {{1001, 1, "E-1 Port"}, {1002, 3, "E-2 Port"}, {1002, 1, "E-3 Gare"}};
    int key = First;
    for (const auto &r : rows) {
        if (!Operator::Exec(
                QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, CLIENT, "
                               "COMMERCIAL, OPDATE, BE) VALUES (%1, %2, %3, %4, "
                               "EXTRACT(YEAR FROM CURRENT_DATE), %5, 1, CURRENT_DATE, '%6')")
                    .arg(key)
                    .arg(key - First + 1)
                    .arg(Complement)
                    .arg(Detail)
                    .arg(r.Customer)
                    .arg(QString::fromLatin1(r.Voucher))) ||
            !Operator::Exec(
                QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT) "
                               "VALUES (%1, 1, 1, %2, 2, 1, 1, 10)")
                    .arg(key)
                    .arg(r.Product)))
            return false;
        ++key;
    }
    return true;
}

} // namespace

void TestDocumentLists::initTestCase()
{
    QVERIFY(AddDocuments(9701, 3, 0));  // delivery notes
    QVERIFY(AddDocuments(9711, 10, 7)); // invoices
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestDocumentLists::listNarrowed_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("first");
    QTest::newRow("delivery notes") << "Bon de livraison"
                                    << "TBLF" << 9701;
    QTest::newRow("invoices") << "Factures"
                              << "TFactureF" << 9711;
}

void TestDocumentLists::listNarrowed()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(int, first);
    SalesSteps::OpenSalesWindow(button, windowClass);
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    auto *pages = dynamic_cast<TDocumentPages *>(w);
    QVERIFY(pages && pages->ListCriteria);
    TDocumentListCriteria *c = pages->ListCriteria;
    if (w->Pages->currentIndex() != 0) {
        Operator::Key(Qt::Key_F, Qt::ControlModifier);
        Operator::Settle(100);
    }
    QVERIFY(c->ePrincipal->isVisible());
    TDataSet *h = w->HeaderDataSet();
    // The test's documents listed, by number.
    const auto listed = [h, first] {
        QStringList n;
        for (h->First(); !h->Eof(); h->Next()) {
            const int key = h->FieldByName(QStringLiteral("CODE"))->AsInteger();
            if (key >= first && key < first + 3)
                n << QString::number(key - first + 1);
        }
        n.sort();
        return n.join(QLatin1Char(' '));
    };
    const auto criterion = [](QWidget *Edit, const QString &Text) {
        SalesSteps::TypeOver(Edit, Text);
        Operator::Key(Qt::Key_Return);
        Operator::Settle(100);
    };
    Operator::ClearMessages();
    QCOMPARE(listed(), QStringLiteral("1 2 3"));
    criterion(c->ePrincipal, QStringLiteral("cl0002"));
    QCOMPARE(listed(), QStringLiteral("2 3"));
    criterion(c->eProduit, QStringLiteral("CAFE"));
    QCOMPARE(listed(), QStringLiteral("3"));
    // A customer named by the start of his name.
    criterion(c->ePrincipal, QStringLiteral("Agence"));
    QCOMPARE(listed(), QStringLiteral("1"));
    criterion(c->ePrincipal, QString());
    criterion(c->eProduit, QString());
    QCOMPARE(listed(), QStringLiteral("1 2 3"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // The removal voucher's words narrow the list as they are typed.
    SalesSteps::TypeOver(c->ePiece, QStringLiteral("port"));
    Operator::Settle(100);
    QCOMPARE(listed(), QStringLiteral("1 2"));
    SalesSteps::TypeOver(c->ePiece, QString());
    Operator::Settle(100);
    QCOMPARE(listed(), QStringLiteral("1 2 3"));

    criterion(c->ePrincipal, QStringLiteral("ZZZ"));
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Client introuvable : « ZZZ ».")});
    QCOMPARE(listed(), QStringLiteral("1 2 3"));
    criterion(c->ePrincipal, QString());
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

OPERATOR_TEST_MAIN(TestDocumentLists)
#include "tst_document_lists.moc"
