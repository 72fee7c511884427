#include "tests/operator/SalesSteps.h"

#include "components/qoDataSet.h"
#include "sales/documents/ListCriteria.h"
#include "sales/documents/SalesEditor.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>

// The lists of delivery notes, invoices, customer orders and quotes narrowed as the operator types
// their criteria: the customer by code or by the start of his name with Enter, a product by its
// reference or its designation with Enter, the words of the removal voucher as they are typed; a
// customer nobody has is refused in French and the list left whole.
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
// with a coffee, at the station. Header and Line insert one document and its line (%1 the key, %2
// the number, %3 the customer, %4 the voucher; %1 the key, %2 the product).
bool AddDocuments(int First, const char *Header, const char *Line)
{
    const struct {
        int Customer, Product;
        const char *Voucher;
    } rows[] = {{1001, 1, "E-1 Port"}, {1002, 3, "E-2 Port"}, {1002, 1, "E-3 Gare"}};
    int key = First;
    for (const auto &r : rows) {
        QString header = QString::fromLatin1(Header).arg(key).arg(key - First + 1).arg(r.Customer);
        if (header.contains(QLatin1String("%4")))
            header = header.arg(QString::fromLatin1(r.Voucher));
        if (!Operator::Exec(header) || !Operator::Exec(QString::fromLatin1(Line).arg(key).arg(r.Product)))
            return false;
        ++key;
    }
    return true;
}

bool AddNotes(int First, int Complement, int Detail)
{
    const QByteArray header =
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, CLIENT, COMMERCIAL, "
                       "OPDATE, BE) VALUES (%1, %2, %5, %6, EXTRACT(YEAR FROM CURRENT_DATE), %3, 1, "
                       "CURRENT_DATE, '%4')")
            .replace(QLatin1String("%5"), QString::number(Complement))
            .replace(QLatin1String("%6"), QString::number(Detail))
            .toLatin1();
    return AddDocuments(First, header.constData(),
                        "INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT) "
                        "VALUES (%1, 1, 1, %2, 2, 1, 1, 10)");
}

TDocumentListCriteria *Criteria(TSalesEditor *W)
{
    return W->findChild<TDocumentListCriteria *>(QStringLiteral("ListCriteria"));
}

} // namespace

void TestDocumentLists::initTestCase()
{
    QVERIFY(AddNotes(9701, 3, 0));  // delivery notes
    QVERIFY(AddNotes(9711, 10, 7)); // invoices
    QVERIFY(AddDocuments(9721,
                         "INSERT INTO BCC (CODE, NUMERO, CLIENT, COMMERCIAL, OPDATE) "
                         "VALUES (%1, %2, %3, 1, CURRENT_DATE)",
                         "INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT) "
                         "VALUES (%1, 1, 1, %2, 2, 1, 1, 10)"));
    QVERIFY(AddDocuments(9731,
                         "INSERT INTO DEVIS (ID, NUMERO, NATURE, CREATION, CLIENT, COMMERCIAL, OPDATE, PFX) "
                         "VALUES (%1, %2, 0, EXTRACT(YEAR FROM CURRENT_DATE), %3, 1, CURRENT_DATE, 0)",
                         "INSERT INTO DETAILSDEVIS (ID, LINE, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT) "
                         "VALUES (%1, 1, 1, %2, 2, 1, 1, 10)"));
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
    QTest::newRow("customer orders") << "Bon de commande"
                                     << "TBCCF" << 9721;
    QTest::newRow("quotes") << "Devis et Proformas"
                            << "TFDevis" << 9731;
}

void TestDocumentLists::listNarrowed()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(int, first);
    SalesSteps::OpenSalesWindow(button, windowClass);
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    TDocumentListCriteria *c = Criteria(w);
    QVERIFY(c);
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
            // Quotes are keyed by ID.
            const int key = (h->FindField(QStringLiteral("CODE")) ? h->FieldByName(QStringLiteral("CODE"))
                                                                  : h->FieldByName(QStringLiteral("ID")))
                                ->AsInteger();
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
    const auto value = [](const char *Sql) { return Operator::Value(QString::fromLatin1(Sql)).toString(); };
    criterion(c->ePrincipal, QStringLiteral("cl0002"));
    QCOMPARE(listed(), QStringLiteral("2 3"));
    // Each box names the customer or the product the other chose.
    QCOMPARE(c->eDenomination->text(), value("SELECT RSOUNOM FROM CLIENTS WHERE CODE=1002"));
    criterion(c->eProduit, QStringLiteral("CAFE"));
    QCOMPARE(listed(), QStringLiteral("3"));
    QCOMPARE(c->eProduitD->text(), value("SELECT D FROM PRODUITS WHERE CODE=1"));
    // A customer named by the start of his name, a product by its designation's.
    criterion(c->eDenomination, QStringLiteral("Agence"));
    QCOMPARE(listed(), QStringLiteral("1"));
    QCOMPARE(c->ePrincipal->text(), value("SELECT PRINCIPAL FROM CLIENTS WHERE CODE=1001"));
    criterion(c->eDenomination, QString());
    QVERIFY(c->ePrincipal->text().isEmpty());
    criterion(c->eProduitD, value("SELECT D FROM PRODUITS WHERE CODE=3").left(2).toLower());
    QCOMPARE(listed(), QStringLiteral("2"));
    QCOMPARE(c->eProduit->text(), value("SELECT REF FROM PRODUITS WHERE CODE=3"));
    criterion(c->eProduit, QString());
    QVERIFY(c->eProduitD->text().isEmpty());
    QCOMPARE(listed(), QStringLiteral("1 2 3"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // The removal voucher's words narrow the list as they are typed (delivery notes and
    // invoices only).
    QCOMPARE(c->ePiece != nullptr, first < 9721);
    if (c->ePiece) {
        SalesSteps::TypeOver(c->ePiece, QStringLiteral("port"));
        Operator::Settle(100);
        QCOMPARE(listed(), QStringLiteral("1 2"));
        SalesSteps::TypeOver(c->ePiece, QString());
        Operator::Settle(100);
        QCOMPARE(listed(), QStringLiteral("1 2 3"));
    }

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
