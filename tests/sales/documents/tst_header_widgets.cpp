// The header of delivery notes and invoices where the user's rights and the company's options
// decide: the tariff list follows the rights, the invoice's "bis" complement, and the retention
// of guarantee refused on an invoice the user may no longer change.

#include "EditorFixture.h"

#include "components/RxToolEdit.h"
#include "components/qoButton.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/QueriesXI.h"
#include "core/services/ThirdPartyInfo.h"
#include "sales/documents/BLU.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "sales/documents/Facture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

// Opens the real editors under chosen rights and options and works them by keyboard. Rights,
// options and hooks are global to the program, so each test sets them before it creates its window
// and puts them back at its end. The fixture's first argument picks the user: user 1 passes as
// administrator, user 2 is held to the rights given.
class TestHeaderWidgets : public QObject
{
    Q_OBJECT

private slots:
    void tariffFollowsRights_data();
    void tariffFollowsRights();
    void bisInvoiceKeepsItsNumber();
    void retentionRefusedOnLockedInvoice();
};

void TestHeaderWidgets::tariffFollowsRights_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("rights"); // the user's first rights word
    QTest::addColumn<bool>("enabled");
    // The administrator has the list enabled with no right bit set at all.
    QTest::newRow("administrator") << 1 << 0 << true;
    QTest::newRow("user without right 112") << 2 << 0 << false;
    // Right 112 is bit 11 of the first word, counted from 0: 1 << 11 is 2048.
    QTest::newRow("user with right 112") << 2 << (1 << 11) << true;
}

void TestHeaderWidgets::tariffFollowsRights()
{
    QFETCH(int, user);
    QFETCH(int, rights);
    QFETCH(bool, enabled);
    DocumentFixture f(user);
    QVERIFY(f.ok);
    ExpandUserRights({rights, 0, 0, 0, 0, 0, 0});
    TBLF w;
    w.resize(1300, 760);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A new document is begun because the list is checked while the header is being typed.
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QVERIFY(w.HeaderWidgets->eTarif->isVisible());
    QCOMPARE(w.HeaderWidgets->eTarif->isEnabled(), enabled);
    ExpandUserRights({0, 0, 0, 0, 0, 0, 0});
}

void TestHeaderWidgets::bisInvoiceKeepsItsNumber()
{
    EditorFixture f;
    QVERIFY(f.ok);
    // An ordinary invoice number 4 of this year, which the bis typed below will share.
    f.addDocuments({QStringLiteral("0:7:10:4")}, 700);
    OptTypeGest[29] = true;
    SetGuardHandler([&](std::exception_ptr e) { f.errors << ExceptionText(e); });
    TFactureF w;
    w.resize(1300, 760);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.eSUPP->isVisible());
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QVERIFY(w.eSUPP->isVisible());
    // The number already offered is selected so that typing replaces it instead of adding a digit
    // to it.
    w.eCODE->selectAll();
    Type(w.eCODE, QStringLiteral("4"));
    w.eSUPP->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to run what the editor has connected to it.
    emit w.eSUPP->activated(1);
    Key(w.eCODE, Qt::Key_Return);
    w.rxClient->setFocus();
    Type(w.rxClient, QStringLiteral("C002"));
    Key(w.rxClient, Qt::Key_Return);
    QTest::keyClick(w.eCODE, Qt::Key_E, Qt::ControlModifier);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    QVERIFY(!w.eSUPP->isVisible());
    // The saved bis has number 4 with complement 20, next to the ordinary invoice 4. The series is
    // not raised by it: the next number is still 5.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE NUMERO=4 AND COMPLEMENT=20")).toInt(), 1);
    QCOMPARE(w.Data->NextBL(), 5);
    OptTypeGest[29] = false;
    SetGuardHandler(nullptr);
}

void TestHeaderWidgets::retentionRefusedOnLockedInvoice()
{
    // An ordinary user with a delay of 0 may change only the invoice saved last.
    DocumentFixture f(2, QStringLiteral("BLOCAGE_BL=0"));
    QVERIFY(f.ok);
    QStringList errors;
    f.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE) "
                       "VALUES (900, 1, 10, 7, 11, 2, '%1')")
            .arg(WorkingDate().toString(Qt::ISODate)));
    SetGuardHandler([&](std::exception_ptr e) { errors << ExceptionText(e); });
    TFactureF w;
    w.resize(1300, 760);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.IsReady());
    bool asked = false;
    // Should the form open after all, it is cancelled as soon as its event loop runs, so the test
    // fails on its check instead of waiting for ever.
    TxiQueryShowHook = [&](TxiQuery *form) {
        asked = true;
        QTimer::singleShot(0, form, [form] { form->CancelBtn->Click(); });
    };
    Key(&w, Qt::Key_F9);
    TxiQueryShowHook = nullptr;
    // The refusal must come before the question: no form, a single message, and no retention
    // stored.
    QVERIFY(!asked);
    QCOMPARE(errors, QStringList{QStringLiteral("Modification impossible.")});
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM RETENUEGARANTIE")).toInt(), 0);
    SetGuardHandler(nullptr);
}

QTEST_MAIN(TestHeaderWidgets)
#include "tst_header_widgets.moc"
