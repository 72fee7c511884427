// The header fields of delivery notes and invoices typed by the operator reach the stored
// document (tariff, delegate, order reference, note, removal, discount kind, VAT exemption);
// the invoice's "bis" complement and its retention of guarantee (F9).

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

namespace
{

struct RecordedInfo : IThirdPartyInfo {
    QList<int> Shown;
    void ShowThirdPartyInfo(int Code, QWidget *) override { Shown << Code; }
};

// A new document for C002.
void NewDocument(TSalesEditor &w)
{
    BeginDocument(w, QStringLiteral("C002"));
}

// Saved with one line of 2 x 40 excluding tax.
void AddLine(TSalesEditor &w)
{
    Key(Focused(), Qt::Key_F4);
    TypeLine(w, QStringLiteral("CAF-01"), QStringLiteral("2"), QStringLiteral("40"));
}

void NewDocumentWithLine(TSalesEditor &w)
{
    NewDocument(w);
    AddLine(w);
}

// The editor shown with a new document holding one line, none when that failed; refusals go
// to the fixture's errors.
std::unique_ptr<TSalesEditor> EditorWithLine(EditorFixture &f, bool Invoice)
{
    if (!f.ok)
        return nullptr;
    SetGuardHandler([&f](std::exception_ptr e) { f.errors << ExceptionText(e); });
    auto w = ShownEditor(Invoice);
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    NewDocumentWithLine(*w);
    if (!f.errors.isEmpty())
        return nullptr;
    return w;
}

void AnswerNumber(double Typed)
{
    TxiQueryShowHook = [Typed](TxiQuery *form) {
        QTimer::singleShot(0, form, [form, Typed] {
            form->eCalc->setValue(Typed);
            form->OkBtn->Click();
        });
    };
}

} // namespace

class TestHeaderWidgets : public QObject
{
    Q_OBJECT

private slots:
    void typedFieldsAreStored_data();
    void typedFieldsAreStored();
    void vatExemptionChangesTheTotal_data();
    void vatExemptionChangesTheTotal();
    void tariffFollowsRights_data();
    void tariffFollowsRights();
    void invoiceOriginServesTypedLines();
    void delegateFollowsTheCustomer_data();
    void delegateFollowsTheCustomer();
    void subsidyTypedByKeys_data();
    void subsidyTypedByKeys();
    void bisInvoiceKeepsItsNumber();
    void retentionByF9_data();
    void retentionByF9();
    void retentionRefusedOnLockedInvoice();
};

static TDocumentHeaderWidgets *Widgets(TSalesEditor &w)
{
    return w.findChild<TDocumentHeaderWidgets *>();
}

void TestHeaderWidgets::typedFieldsAreStored_data()
{
    QTest::addColumn<bool>("invoice");
    QTest::newRow("delivery note") << false;
    QTest::newRow("invoice") << true;
}

void TestHeaderWidgets::typedFieldsAreStored()
{
    QFETCH(bool, invoice);
    EditorFixture f;
    QVERIFY(f.ok);
    f.folder.exec(QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE) VALUES (2, 'Revendeurs')"));
    f.folder.exec(QStringLiteral("INSERT INTO MP (CODE, MPAIEMENT) VALUES (5, 'Chèque')"));
    f.folder.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (40, 2, 'D01', 'Délégué Sud')"));
    auto info = std::make_shared<RecordedInfo>();
    ScopedService<IThirdPartyInfo> infoService(info);
    SetGuardHandler([&](std::exception_ptr e) { f.errors << ExceptionText(e); });
    auto w = ShownEditor(invoice);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    NewDocument(*w);
    TDocumentHeaderWidgets *h = Widgets(*w);
    QVERIFY(h);
    auto choose = [](QComboBox *Box, int Code) {
        Box->setCurrentIndex(Box->findData(Code));
        emit Box->activated(Box->currentIndex());
    };
    // The delegate first: the company may forbid changing it once a note has lines.
    choose(h->Bdot, 40);
    AddLine(*w);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));

    auto typeInto = [](QLineEdit *e, const QString &t) {
        e->setFocus();
        e->selectAll();
        Type(e, t);
    };
    typeInto(h->BCN, QStringLiteral("BC-77"));
    typeInto(h->eInfos, QStringLiteral("Livrer avant midi"));
    typeInto(h->Chauffeur, QStringLiteral("Samir"));
    typeInto(h->Matricule, QStringLiteral("123 TU 4567"));
    typeInto(h->BonEnlevement, QStringLiteral("E-9"));
    QVERIFY(h->eTarif->isVisible());
    QVERIFY(h->eTarif->findData(2) >= 0);
    choose(h->eTarif, 2);
    choose(h->ModePaiement, 5);
    h->TREMISE->click();
    QCOMPARE(h->TREMISE->text(), QStringLiteral("Remise"));
    h->InformationsTiers->click();
    QCOMPARE(info->Shown, QList<int>{11});
    // Ctrl+E saves the header.
    QTest::keyClick(w->eCODE, Qt::Key_E, Qt::ControlModifier);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));

    const QVariant code = w->Frame()->DocumentKey();
    auto stored = [&](const char *Field) {
        return f.value(QStringLiteral("SELECT %1 FROM BL WHERE CODE=?").arg(QLatin1String(Field)), {code});
    };
    QCOMPARE(stored("NBC").toString(), QStringLiteral("BC-77"));
    QCOMPARE(stored("INFOS").toString(), QStringLiteral("Livrer avant midi"));
    QCOMPARE(stored("CHAUFFEUR").toString(), QStringLiteral("Samir"));
    QCOMPARE(stored("MATRICULE").toString(), QStringLiteral("123 TU 4567"));
    QCOMPARE(stored("BE").toString(), QStringLiteral("E-9"));
    QCOMPARE(stored("PRIX").toInt(), 2);
    QCOMPARE(stored("MP").toInt(), 5);
    QCOMPARE(stored("TREMISE").toInt(), 1);
    // The note's delegate is stored; the invoice's origin only serves the lines.
    QCOMPARE(stored("ORIGINE").toInt(), invoice ? 0 : 40);

    // Another document and back: the widgets show what is stored.
    w->Navigator->ChData(dxFirst);
    w->ForgetLinesAndScroll();
    QCOMPARE(h->BCN->text(), QStringLiteral("BC-77"));
    QCOMPARE(h->eTarif->currentData().toInt(), 2);
    QCOMPARE(h->ModePaiement->currentData().toInt(), 5);
    QVERIFY(h->TREMISE->isChecked());
    SetGuardHandler(nullptr);
}

void TestHeaderWidgets::vatExemptionChangesTheTotal_data()
{
    typedFieldsAreStored_data();
}

void TestHeaderWidgets::vatExemptionChangesTheTotal()
{
    QFETCH(bool, invoice);
    EditorFixture f;
    auto w = EditorWithLine(f, invoice);
    QVERIFY2(w, qPrintable(f.failures()));
    const QVariant code = w->Frame()->DocumentKey();
    auto ttc = [&] { return f.value(QStringLiteral("SELECT TTC FROM BL WHERE CODE=?"), {code}).toDouble(); };
    const double withVat = ttc();
    const QString shownWithVat = w->TotalTTC->text();
    TDocumentHeaderWidgets *h = Widgets(*w);
    QVERIFY(h->NoTVA->isVisible());
    h->NoTVA->click();
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    QCOMPARE(f.value(QStringLiteral("SELECT NOTVA FROM BL WHERE CODE=?"), {code}).toInt(), 1);
    // The 19 % of 80 leaves the total, on screen too.
    QCOMPARE(withVat - ttc(), 15.2);
    QVERIFY(w->TotalTTC->text() != shownWithVat);
    h->NoTVA->click();
    QCOMPARE(ttc(), withVat);
    QCOMPARE(w->TotalTTC->text(), shownWithVat);
    SetGuardHandler(nullptr);
}

void TestHeaderWidgets::tariffFollowsRights_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("rights"); // the user's first rights word
    QTest::addColumn<bool>("enabled");
    QTest::newRow("administrator") << 1 << 0 << true;
    QTest::newRow("user without right 112") << 2 << 0 << false;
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
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QVERIFY(w.HeaderWidgets->eTarif->isVisible());
    QCOMPARE(w.HeaderWidgets->eTarif->isEnabled(), enabled);
    ExpandUserRights({0, 0, 0, 0, 0, 0, 0});
}

void TestHeaderWidgets::invoiceOriginServesTypedLines()
{
    EditorFixture f;
    QVERIFY(f.ok);
    f.folder.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (41, 3, 'DP2', 'Dépôt Nord')"));
    SetGuardHandler([&](std::exception_ptr e) { f.errors << ExceptionText(e); });
    TFactureF w;
    w.resize(1300, 760);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Key(w.eCODE, Qt::Key_Return);
    w.rxClient->setFocus();
    Type(w.rxClient, QStringLiteral("C002"));
    Key(w.rxClient, Qt::Key_Return);
    QComboBox *origin = w.HeaderWidgets->Bdot;
    QCOMPARE(origin->itemText(0), QStringLiteral("Stock"));
    origin->setCurrentIndex(origin->findData(41));
    Key(Focused(), Qt::Key_F4);
    TypeLine(w, QStringLiteral("CAF-01"), QStringLiteral("1"), QStringLiteral("10"));
    origin->setCurrentIndex(0);
    TypeLine(w, QStringLiteral("SUC-02"), QStringLiteral("1"), QStringLiteral("10"));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    const QVariant code = w.Frame()->DocumentKey();
    QCOMPARE(
        f.value(QStringLiteral("SELECT ORIGINE FROM DETAILBL WHERE BL=? AND PRODUIT=21"), {code}).toInt(),
        41);
    QCOMPARE(
        f.value(QStringLiteral("SELECT COALESCE(ORIGINE, 0) FROM DETAILBL WHERE BL=? AND PRODUIT=22"), {code})
            .toInt(),
        0);
    SetGuardHandler(nullptr);
}

void TestHeaderWidgets::delegateFollowsTheCustomer_data()
{
    QTest::addColumn<bool>("invoice");
    QTest::addColumn<QStringList>("customers"); // typed one after the other
    QTest::addColumn<int>("delegate");          // stored ORIGINE (0: none)
    QTest::newRow("customer followed by a delegate") << false << QStringList{QStringLiteral("C002")} << 40;
    QTest::newRow("customer without delegate") << false << QStringList{QStringLiteral("C001")} << 0;
    QTest::newRow("another customer typed: his delegate")
        << false << QStringList{QStringLiteral("C001"), QStringLiteral("C002")} << 40;
    QTest::newRow("another customer typed: no delegate left")
        << false << QStringList{QStringLiteral("C002"), QStringLiteral("C001")} << 0;
    QTest::newRow("invoices have none") << true << QStringList{QStringLiteral("C002")} << 0;
}

// A new note goes with the delegate who follows its customer.
void TestHeaderWidgets::delegateFollowsTheCustomer()
{
    QFETCH(bool, invoice);
    QFETCH(QStringList, customers);
    QFETCH(int, delegate);
    EditorFixture f;
    QVERIFY(f.ok);
    f.folder.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (40, 2, 'D01', 'Délégué Sud')"));
    f.folder.exec(QStringLiteral("UPDATE CLIENTS SET COMMERCIAL=40 WHERE CODE=11"));
    SetGuardHandler([&](std::exception_ptr e) { f.errors << ExceptionText(e); });
    auto w = ShownEditor(invoice);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    BeginDocument(*w, customers.first());
    for (const QString &c : customers.mid(1)) {
        w->rxClient->setFocus();
        w->rxClient->selectAll();
        Type(w->rxClient, c);
        Key(w->rxClient, Qt::Key_Return);
    }
    TDocumentHeaderWidgets *h = Widgets(*w);
    if (!invoice)
        QCOMPARE(h->Bdot->currentData().toInt(), delegate);
    AddLine(*w);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    QCOMPARE(f.value(QStringLiteral("SELECT COALESCE(ORIGINE, 0) FROM BL WHERE CODE=?"),
                     {w->Frame()->DocumentKey()})
                 .toInt(),
             delegate);
    SetGuardHandler(nullptr);
}

void TestHeaderWidgets::subsidyTypedByKeys_data()
{
    typedFieldsAreStored_data();
}

// "Subventions et prises en charge": the structure is chosen and the rate typed by keys; the
// database takes the rate's share of the amount as the subsidy, shown at once; a rate that is
// not one is refused and changes nothing; "(Aucune)" stores 0.
void TestHeaderWidgets::subsidyTypedByKeys()
{
    QFETCH(bool, invoice);
    EditorFixture f;
    auto w = EditorWithLine(f, invoice);
    QVERIFY2(w, qPrintable(f.failures()));
    const QVariant code = w->Frame()->DocumentKey();
    auto stored = [&](const char *Field) {
        return f.value(QStringLiteral("SELECT %1 FROM BL WHERE CODE=?").arg(QLatin1String(Field)), {code});
    };
    TDocumentHeaderWidgets *h = Widgets(*w);
    const int tab = h->eBas->indexOf(h->Structure->parentWidget());
    QCOMPARE(h->eBas->tabText(tab), QStringLiteral("Subventions et prises en charge"));
    h->eBas->setCurrentIndex(tab);
    QCOMPARE(h->Structure->currentText(), QStringLiteral("(Aucune)"));

    // The customers come with the focus; the first after "(Aucune)" is "Café du Port".
    h->Structure->setFocus();
    Key(h->Structure, Qt::Key_Down);
    QCOMPARE(h->Structure->currentData().toInt(), 11);
    Key(h->Structure, Qt::Key_Tab);
    QCOMPARE(Focused(), static_cast<QWidget *>(h->TauxSubvention));
    h->TauxSubvention->selectAll();
    Type(h->TauxSubvention, QStringLiteral("25"));
    Key(h->TauxSubvention, Qt::Key_Return);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    QCOMPARE(stored("CENTRE").toInt(), 11);
    QCOMPARE(stored("TAUXSUBVENTION").toDouble(), 25.0);
    // 25 % of the 80 excluding tax.
    QCOMPARE(stored("SUBVENTION").toDouble(), 20.0);
    QCOMPARE(h->Subvention->text(), QLocale().toString(20.0, 'f', 2));

    for (const QString &wrong : {QStringLiteral("abc"), QStringLiteral("150"), QStringLiteral("-5")}) {
        f.errors.clear();
        h->TauxSubvention->setFocus();
        h->TauxSubvention->selectAll();
        Type(h->TauxSubvention, wrong);
        Key(h->TauxSubvention, Qt::Key_Return);
        QCOMPARE(f.errors.size(), 1);
        QVERIFY2(f.errors.first().contains(QStringLiteral("n'est pas un taux correct")), qPrintable(wrong));
        QCOMPARE(stored("TAUXSUBVENTION").toDouble(), 25.0);
        QCOMPARE(h->TauxSubvention->text(), QStringLiteral("25"));
    }
    f.errors.clear();

    // Another document and back: the structure is shown by its name.
    w->Navigator->ChData(dxLast);
    w->Navigator->ChData(dxFirst);
    w->ForgetLinesAndScroll();
    QCOMPARE(h->Structure->currentText(), QStringLiteral("Café du Port"));

    h->Structure->setFocus();
    Key(h->Structure, Qt::Key_Up);
    Key(h->Structure, Qt::Key_Tab);
    h->TauxSubvention->selectAll();
    Type(h->TauxSubvention, QStringLiteral("0"));
    Key(h->TauxSubvention, Qt::Key_Return);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    QCOMPARE(stored("CENTRE").toInt(), 0);
    QCOMPARE(stored("SUBVENTION").toDouble(), 0.0);
    QCOMPARE(h->Structure->currentText(), QStringLiteral("(Aucune)"));
    SetGuardHandler(nullptr);
}

void TestHeaderWidgets::bisInvoiceKeepsItsNumber()
{
    EditorFixture f;
    QVERIFY(f.ok);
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
    w.eCODE->selectAll();
    Type(w.eCODE, QStringLiteral("4"));
    w.eSUPP->setCurrentIndex(1);
    emit w.eSUPP->activated(1);
    Key(w.eCODE, Qt::Key_Return);
    w.rxClient->setFocus();
    Type(w.rxClient, QStringLiteral("C002"));
    Key(w.rxClient, Qt::Key_Return);
    QTest::keyClick(w.eCODE, Qt::Key_E, Qt::ControlModifier);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    QVERIFY(!w.eSUPP->isVisible());
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE NUMERO=4 AND COMPLEMENT=20")).toInt(), 1);
    QCOMPARE(w.Data->NextBL(), 5);
    OptTypeGest[29] = false;
    SetGuardHandler(nullptr);
}

void TestHeaderWidgets::retentionByF9_data()
{
    QTest::addColumn<QList<double>>("rates"); // typed in turn
    QTest::addColumn<QVariant>("stored");     // TAUX afterwards, null: no row
    QTest::addColumn<double>("retained");
    QTest::newRow("10 % of 80") << QList<double>{10} << QVariant(10.0) << 8.0;
    QTest::newRow("changed") << QList<double>{10, 5} << QVariant(5.0) << 4.0;
    QTest::newRow("0 removes it") << QList<double>{10, 0} << QVariant() << 0.0;
    QTest::newRow("above 100 ignored") << QList<double>{10, 150} << QVariant(10.0) << 8.0;
}

void TestHeaderWidgets::retentionByF9()
{
    QFETCH(QList<double>, rates);
    QFETCH(QVariant, stored);
    QFETCH(double, retained);
    EditorFixture f;
    QVERIFY(f.ok);
    SetGuardHandler([&](std::exception_ptr e) { f.errors << ExceptionText(e); });
    TFactureF w;
    w.resize(1300, 760);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    NewDocumentWithLine(w);
    for (double r : rates) {
        AnswerNumber(r);
        Key(&w, Qt::Key_F9);
    }
    TxiQueryShowHook = nullptr;
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    const QVariant code = w.Frame()->DocumentKey();
    const QVariant taux = f.value(QStringLiteral("SELECT TAUX FROM RETENUEGARANTIE WHERE BL=?"), {code});
    QCOMPARE(taux.isNull(), stored.isNull());
    if (!stored.isNull()) {
        QCOMPARE(taux.toDouble(), stored.toDouble());
        QCOMPARE(f.value(QStringLiteral("SELECT RETENUE FROM RETENUEGARANTIE WHERE BL=?"), {code}).toDouble(),
                 retained);
        QVERIFY(w.RetenueGarantie->text().endsWith(QLocale().toString(retained, 'f', 2)));
    } else {
        QVERIFY(w.RetenueGarantie->text().isEmpty());
    }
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
    TxiQueryShowHook = [&](TxiQuery *form) {
        asked = true;
        QTimer::singleShot(0, form, [form] { form->CancelBtn->Click(); });
    };
    Key(&w, Qt::Key_F9);
    TxiQueryShowHook = nullptr;
    QVERIFY(!asked);
    QCOMPARE(errors, QStringList{QStringLiteral("Modification impossible.")});
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM RETENUEGARANTIE")).toInt(), 0);
    SetGuardHandler(nullptr);
}

QTEST_MAIN(TestHeaderWidgets)
#include "tst_header_widgets.moc"
