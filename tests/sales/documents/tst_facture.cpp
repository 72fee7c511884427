// Invoices: their two number series, an invoice of each nature typed by keyboard, the
// lines hidden for invoices made from delivery notes, and a new invoice abandoned.

#include "DocumentFixture.h"

#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Guard.h"
#include "sales/documents/Facture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

namespace
{

TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

QWidget *Focused()
{
    return QApplication::focusWidget();
}

} // namespace

class TestFacture : public QObject
{
    Q_OBJECT

private slots:
    void numbering_data();
    void numbering();
    void eachNatureTypedByKeyboard_data();
    void eachNatureTypedByKeyboard();
    void abandoningANewInvoiceAsks();
};

void TestFacture::numbering_data()
{
    QTest::addColumn<QStringList>("existing"); // "yearOffset:detail:complement:number"
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("expected");
    QTest::newRow("first of the year") << QStringList{} << 10 << 1;
    QTest::newRow("every product nature counts")
        << QStringList{QStringLiteral("0:7:10:3"), QStringLiteral("0:10:10:5"), QStringLiteral("0:6:10:4")}
        << 10 << 6;
    QTest::newRow("services are a series of their own") << QStringList{QStringLiteral("0:7:10:9")} << 11 << 1;
    QTest::newRow("after service 2") << QStringList{QStringLiteral("0:11:11:2")} << 11 << 3;
    QTest::newRow("a bis invoice does not raise the series")
        << QStringList{QStringLiteral("0:7:10:4"), QStringLiteral("0:7:20:4")} << 10 << 5;
    QTest::newRow("other years do not count") << QStringList{QStringLiteral("-1:7:10:40")} << 10 << 1;
    QTest::newRow("delivery notes do not count") << QStringList{QStringLiteral("0:0:3:12")} << 10 << 1;
}

void TestFacture::numbering()
{
    QFETCH(QStringList, existing);
    QFETCH(int, family);
    QFETCH(int, expected);
    DocumentFixture f;
    QVERIFY(f.ok);
    f.addDocuments(existing, 700);
    TFactureDM invoice(family);
    QCOMPARE(invoice.NextBL(), expected);
}

void TestFacture::eachNatureTypedByKeyboard_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("nature");
    QTest::addColumn<bool>("typedLines"); // the new-product row is offered
    QTest::newRow("BL-Facture") << 10 << 7 << true;
    QTest::newRow("complementary") << 10 << 8 << true;
    QTest::newRow("before delivery") << 10 << 9 << true;
    QTest::newRow("from delivery notes") << 10 << 10 << false;
    QTest::newRow("services") << 11 << 11 << true;
}

void TestFacture::eachNatureTypedByKeyboard()
{
    QFETCH(int, family);
    QFETCH(int, nature);
    QFETCH(bool, typedLines);
    DocumentFixture f;
    QVERIFY(f.ok);
    // A service for the service invoices.
    f.folder.exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                       "VALUES (31, 'SRV-01', 'Installation', 0, 19, 0, 1, 0, 1, 1)"));
    QStringList errors;
    SetGuardHandler([&](std::exception_ptr e) { errors << ExceptionText(e); });
    std::unique_ptr<TFF> w;
    if (family == 11)
        w = std::make_unique<TFacturePrestationF>();
    else
        w = std::make_unique<TFactureF>();
    w->resize(1200, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->NatureFacture != nullptr, family == 10);

    QTest::keyClick(w.get(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(w->Data->BL->State(), dsInsert);
    QCOMPARE(F(w->Data->BL, "DETAIL")->AsInteger(), family == 11 ? 11 : 7);
    QCOMPARE(F(w->Data->BL, "COMPLEMENT")->AsInteger(), family);
    QCOMPARE(w->eCODE->text(), QStringLiteral("1"));
    QTest::keyClick(w->eCODE, Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget *>(w->DateBL));
    if (w->NatureFacture)
        w->NatureFacture->setCurrentIndex(w->NatureFacture->findData(nature));
    w->rxClient->setFocus();
    QTest::keyClicks(w->rxClient, QStringLiteral("C002"));
    QTest::keyClick(w->rxClient, Qt::Key_Return);
    QCOMPARE(F(w->Data->BL, "DETAIL")->AsInteger(), nature);

    QTest::keyClick(Focused(), Qt::Key_F4);
    QCOMPARE(w->rxRef->isVisible(), typedLines);
    if (typedLines) {
        QCOMPARE(Focused(), static_cast<QWidget *>(w->rxRef));
        QTest::keyClicks(w->rxRef, family == 11 ? QStringLiteral("SRV-01") : QStringLiteral("CAF-01"));
        QTest::keyClick(w->rxRef, Qt::Key_Return);
        QTest::keyClicks(w->QteEdit, QStringLiteral("2"));
        QTest::keyClick(w->QteEdit, Qt::Key_Return);
        QTest::keyClicks(w->PUEdit, QStringLiteral("40"));
        QTest::keyClick(w->PUEdit, Qt::Key_Return);
    } else {
        // Ctrl+E saves the header; its lines will come from delivery notes.
        QTest::keyClick(Focused(), Qt::Key_E, Qt::ControlModifier);
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    const QVariant code = F(w->Data->BL, "CODE")->Value();
    QCOMPARE(f.value(QStringLiteral("SELECT DETAIL FROM BL WHERE CODE=?"), {code}).toInt(), nature);
    QCOMPARE(f.value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=?"), {code}).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=?"), {code}).toInt(),
             typedLines ? 1 : 0);
    if (typedLines)
        QCOMPARE(f.value(QStringLiteral("SELECT MHT FROM BL WHERE CODE=?"), {code}).toDouble(), 80.0);
    SetGuardHandler(nullptr);
}

void TestFacture::abandoningANewInvoiceAsks()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    TFactureF w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QStringList asked;
    int answer = 7;
    MsgDlgTestHook = [&](const QString &t, int, int) {
        asked << t;
        return answer;
    };
    QTest::keyClick(Focused(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(w.Data->BL->State(), dsInsert);
    answer = 6;
    QTest::keyClick(Focused(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(w.Data->BL->State(), dsBrowse);
    QCOMPARE(asked, QStringList(2, QStringLiteral("Désirez vous abandonner la création de cette facture")));
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE COMPLEMENT=10")).toInt(), 0);
    MsgDlgTestHook = nullptr;
}

QTEST_MAIN(TestFacture)
#include "tst_facture.moc"
