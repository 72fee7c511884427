// The return and credit-note editors driven by an operator's keys: part of a delivery taken
// back through the line picker and a line typed by hand, an invoice credited with its voucher
// and printed, a document deleted with one question; stock and balances read back.

#include "tests/sales/documents/EditorFixture.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "sales/documents/AffecterDD.h"
#include "sales/returns/RL.h"
#include "sales/documents/TrouveBL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace
{

struct ReturnsFixture : EditorFixture {
    // A delivery note (detail 0) or an invoice (detail 7) of customer 10 with two lines:
    // 5 × CAF-01 at 10.00 (19 %) and 4 × SUC-02 at 3.00 (18 %).
    void addSource(int Code, int Detail)
    {
        folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                   "VALUES (%1, 7, %2, %3, 10, '%4-03-01')")
                        .arg(Code)
                        .arg(Detail == 0 ? 3 : 10)
                        .arg(Detail)
                        .arg(CurrentYear));
        for (const char *line : {"1, 1, 21, 5, 1, 10, 1, 19", "2, 2, 22, 4, 1, 3, 1, 18"})
            folder.exec(
                QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA, "
                               "REMISE, TREMISE) VALUES (%1, %2, 0, 0)")
                    .arg(Code)
                    .arg(QString::fromLatin1(line)));
    }
    double stock(int Product)
    {
        return value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=?"), {Product}).toDouble();
    }
    double balance()
    {
        return value(QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE=10")).toDouble();
    }
    // A free voucher of 50.00 (2 × 25) of customer 10, bound to the document Code.
    void addVoucher(int Code)
    {
        folder.exec(QStringLiteral("INSERT INTO BED (CODE, NUMERO, OPDATE, CLIENT, DETTE, PU, QX, DOCUMENT) "
                                   "VALUES (900, 1, CURRENT_DATE, 10, 1, 25, 2, %1)")
                        .arg(Code));
    }
};

// The runner's dialog answered with the template Template; what it prints lands as PDF
// files in out.
struct PrintedReturn {
    std::shared_ptr<PickingRunner> picking;
    ScopedService<IReportRunner> scoped;
    QString out;
    PrintedReturn(EditorFixture &f, const QString &Template)
        : picking(std::make_shared<PickingRunner>(Service<IReportRunner>::Get(), Template)), scoped(picking),
          out(f.work.filePath(QStringLiteral("pdf")))
    {
        picking->RouteOutputToPdf(out);
    }
    QString text() const { return PdfText(QDir(out).filePath(QStringLiteral("Bureau.pdf"))); }
};

// The editor on screen as the operator sees it.
bool Shown(QWidget &w)
{
    w.resize(1200, 700);
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

// A new document begun with the navigator's key and given customer C001.
void NewDocumentFor(TRC &w)
{
    Key(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(w.Data->RL->State(), dsInsert);
    QCOMPARE(w.eCODE->text(), QStringLiteral("1"));
    QCOMPARE(Focused(), static_cast<QWidget *>(w.eCODE));
    Key(w.eCODE, Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.eDate));
    w.rxClient->setFocus();
    Type(w.rxClient, QStringLiteral("C001"));
    Key(w.rxClient, Qt::Key_Return);
    QCOMPARE(w.Data->RL->FieldByName(QStringLiteral("CLIENT"))->AsInteger(), 10);
}

// On the page "Ajouter des lignes": the quantities typed line after line in the picker's
// quantity editor, then "Valider la séléction".
void Pick(TRC &w, const QStringList &Quantities)
{
    w.Corps->setCurrentWidget(w.LesBL);
    QVERIFY(w.FindBL);
    QCOMPARE(w.FindBL->QBL->RecordCount(), 1);
    QVERIFY(w.FindBL->Lines->Active());
    QCOMPARE(w.FindBL->Lines->RecordCount(), int(Quantities.size()));
    w.FindBL->eMvt->setFocus();
    for (const QString &q : Quantities) {
        w.FindBL->eMvt->selectAll();
        Type(w.FindBL->eMvt, q);
        Key(w.FindBL->eMvt, Qt::Key_Return);
    }
    QTest::mouseClick(w.FacturerBon, Qt::LeftButton);
    w.Corps->setCurrentIndex(0);
}

} // namespace

class TestRLEditor : public QObject
{
    Q_OBJECT

private slots:
    void deliveryReturnedInPart();
    void invoiceCreditedWithItsVoucher();
    void headerFirst();
    void deleteAsksOnceAndGivesBack();
    void listFollowsItsCriteria();
};

void TestRLEditor::deliveryReturnedInPart()
{
    ReturnsFixture f;
    QVERIFY(f.ok);
    f.addSource(1001, 0);
    const double caf = f.stock(21), suc = f.stock(22), the = f.stock(23);
    PrintedReturn printed(f, QStringLiteral("RL"));

    TRLF w;
    QVERIFY(Shown(w));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    NewDocumentFor(w);
    // 2 of the 5 coffees come back, none of the sugar.
    Pick(w, {QStringLiteral("2"), QStringLiteral("0")});
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    const QVariant code = w.Data->RL->FieldByName(QStringLiteral("CODE"))->Value();
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRL WHERE RL=?"), {code}).toInt(), 1);
    QCOMPARE(f.stock(21), caf + 2);
    QCOMPARE(f.stock(22), suc);

    // A line typed by hand on the entry row: reference, quantity, price, cost.
    QVERIFY(w.Data->DetailsRL->Locate(QStringLiteral("ID"), 2147483647));
    w.ScrollRL();
    QCOMPARE(Focused(), static_cast<QWidget *>(w.rxRef));
    Type(w.rxRef, QStringLiteral("THE-03"));
    Key(w.rxRef, Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.QteEdit));
    Type(w.QteEdit, QStringLiteral("3"));
    Key(w.QteEdit, Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.PUEdit));
    Type(w.PUEdit, QStringLiteral("4,125"));
    Key(w.PUEdit, Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.ePMP));
    Type(w.ePMP, QStringLiteral("2"));
    Key(w.ePMP, Qt::Key_Return);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRL WHERE RL=?"), {code}).toInt(), 2);
    // The price is kept to the company's price decimals.
    QCOMPARE(
        f.value(QStringLiteral("SELECT PUHT FROM DETAILSRL WHERE RL=? AND PRODUIT=23"), {code}).toDouble(),
        4.13);
    QCOMPARE(f.stock(23), the + 3);
    // The editors wait on the entry row for the next line.
    QCOMPARE(w.Data->DetailsRL->FieldByName(QStringLiteral("ID"))->AsInteger(), 2147483647);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.rxRef));

    // What is left to return of the delivery is 3 coffees and the sugar.
    QCOMPARE(f.value(QStringLiteral("SELECT QX FROM PREPARE_RL WHERE BL=1001 AND NL=1")).toDouble(), 3.0);

    // F11 prints the return from "Reports/RL".
    Key(Focused(), Qt::Key_F11);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    QCOMPARE(QDir(printed.picking->folder).dirName(), QStringLiteral("RL"));
    const QString text = printed.text();
    QVERIFY2(text.contains(QStringLiteral("Bon de réintégration N° 1/%1").arg(CurrentYear)),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Café moulu 250 g")) && text.contains(QStringLiteral("THE-03")),
             qPrintable(text));
    QCOMPARE(f.value(QStringLiteral("SELECT PRINTED FROM RL WHERE CODE=?"), {code}).toInt(), 1);

    // Information typed and the window closed: it is stored, not lost.
    w.InfosComp->setFocus();
    Type(w.InfosComp, QStringLiteral("Emballage ouvert"));
    w.rxRef->setFocus();
    QVERIFY(w.close());
    QCOMPARE(f.value(QStringLiteral("SELECT INFOS FROM RL WHERE CODE=?"), {code}).toString(),
             QStringLiteral("Emballage ouvert"));
}

void TestRLEditor::invoiceCreditedWithItsVoucher()
{
    ReturnsFixture f;
    QVERIFY(f.ok);
    f.addSource(1001, 7);
    f.addVoucher(1001);
    const double caf = f.stock(21), balance = f.balance();
    PrintedReturn printed(f, QStringLiteral("Avoir"));

    TAvoirsF w;
    QVERIFY(Shown(w));
    NewDocumentFor(w);
    // A new credit note returns goods unless the operator says otherwise.
    QCOMPARE(w.eRL->currentData().toInt(), 10);
    Pick(w, {QStringLiteral("3"), QStringLiteral("0")});
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    QCOMPARE(f.stock(21), caf + 3);
    QCOMPARE(f.balance(), balance - 35.7);

    // The voucher of the invoice, linked from the page "Débours".
    w.Corps->setCurrentWidget(w.DeboursPage);
    QCOMPARE(w.Data->BEC->RecordCount(), 1);
    w.DeboursPage->Attach();
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    const QVariant code = w.Data->RL->FieldByName(QStringLiteral("CODE"))->Value();
    QCOMPARE(f.value(QStringLiteral("SELECT RL FROM BED WHERE CODE=900")), code);
    QCOMPARE(w.Data->RL->FieldByName(QStringLiteral("TTC"))->AsFloat(), 35.7 + 50.0);
    QCOMPARE(f.balance(), balance - 85.7);
    // Its kind and customer are now fixed.
    w.Corps->setCurrentIndex(0);
    w.eRL->setCurrentIndex(1);
    QVERIFY(!Guarded([&] { w.PostHeader(); }));
    QVERIFY2(f.failures().startsWith(
                 QStringLiteral("Il n'est pas possible de modifier le type d'avoir ou le nom du client.")),
             qPrintable(f.failures()));
    f.errors.clear();
    if (w.Data->RL->State() != dsBrowse)
        w.Data->RL->Cancel();
    QCOMPARE(f.value(QStringLiteral("SELECT CMP FROM RL WHERE CODE=?"), {code}).toInt(), 10);

    Key(&w, Qt::Key_F11);
    QCOMPARE(QDir(printed.picking->folder).dirName(), QStringLiteral("Avoirs"));
    const QString text = printed.text();
    QVERIFY2(text.contains(QStringLiteral("Facture d'avoir N° 1/%1").arg(CurrentYear)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("85.70")) || text.contains(QStringLiteral("85,70")),
             qPrintable(text));
}

void TestRLEditor::headerFirst()
{
    ReturnsFixture f;
    QVERIFY(f.ok);
    TRLF w;
    QVERIFY(Shown(w));
    Key(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    // Without a customer the other pages stay closed and nothing is stored.
    w.Corps->setCurrentWidget(w.LesBL);
    QCOMPARE(w.Corps->currentIndex(), 0);
    QCOMPARE(f.errors, QStringList{QStringLiteral("La définition de l'entête est manquante")});
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM RL")).toInt(), 0);
}

void TestRLEditor::deleteAsksOnceAndGivesBack()
{
    ReturnsFixture f;
    QVERIFY(f.ok);
    f.addSource(1001, 0);
    const double caf = f.stock(21);
    TRLF w;
    QVERIFY(Shown(w));
    NewDocumentFor(w);
    Pick(w, {QStringLiteral("5"), QStringLiteral("4")});
    QCOMPARE(f.stock(21), caf + 5);
    QStringList asked;
    int answer = 7;
    MsgDlgTestHook = [&](const QString &t, int, int) {
        asked << t;
        return answer;
    };
    Key(&w, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(asked, QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer ce bon de retour ?")});
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRL WHERE ID<>2147483647")).toInt(), 2);
    answer = 6;
    asked.clear();
    Key(&w, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRL WHERE ID<>2147483647")).toInt(), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM RL")).toInt(), 0);
    QCOMPARE(f.stock(21), caf);
    // The whole delivery may be returned again.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM PREPARE_RL WHERE BL=1001")).toInt(), 2);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
}

void TestRLEditor::listFollowsItsCriteria()
{
    ReturnsFixture f;
    QVERIFY(f.ok);
    // Returns of this year: two of C001 (one with tea), one of C002; one of last year; one
    // credit note.
    const char *rows[] = {"1, 1, 0, 10, 0, 23", "2, 2, 0, 10, 0, 21", "3, 3, 0, 11, 0, 21",
                          "4, 4, 0, 10, -1, 21", "5, 1, 10, 10, 0, 21"};
    for (const char *r : rows) {
        const QStringList v = QString::fromLatin1(r).split(QStringLiteral(", "));
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO RL (CODE, NUMERO, CMP, CLIENT, OPDATE) VALUES "
                                             "(%1, %2, %3, %4, '%5-05-02')")
                                  .arg(v[0], v[1], v[2], v[3])
                                  .arg(CurrentYear + v[4].toInt())));
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO DETAILSRL (ID, RL, PRODUIT, QTE, PUHT, TVA) VALUES "
                                             "(%1, %1, %2, 1, 5, 19)")
                                  .arg(v[0], v[5])));
    }
    // Return 1 is the latest by date.
    QVERIFY(f.folder.exec(QStringLiteral("UPDATE RL SET OPDATE='%1-06-01' WHERE CODE=1").arg(CurrentYear)));
    TRLF w;
    QVERIFY(Shown(w));
    auto numbers = [&w] {
        QStringList n;
        for (w.Data->RL->First(); !w.Data->RL->Eof(); w.Data->RL->Next())
            n << w.Data->RL->FieldByName(QStringLiteral("NUMERO"))->AsString();
        return n.join(QLatin1Char(' '));
    };
    // The open year's returns only, not the credit note nor last year's.
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));
    w.ePrincipal->setFocus();
    Type(w.ePrincipal, QStringLiteral("C001"));
    Key(w.ePrincipal, Qt::Key_Return);
    QCOMPARE(numbers(), QStringLiteral("1 2"));
    w.eProduit->setFocus();
    Type(w.eProduit, QStringLiteral("THE-03"));
    Key(w.eProduit, Qt::Key_Return);
    QCOMPARE(numbers(), QStringLiteral("1"));
    w.ePrincipal->clear();
    Key(w.ePrincipal, Qt::Key_Return);
    w.eProduit->clear();
    Key(w.eProduit, Qt::Key_Return);
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));
    // A number typed goes to its return.
    w.eNUMERO->setFocus();
    Type(w.eNUMERO, QStringLiteral("2"));
    Key(w.eNUMERO, Qt::Key_Return);
    QCOMPARE(w.Data->RL->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 2);

    // A click on a title orders the list: "Date", then "N°".
    auto clickTitle = [&w](const char *Field) {
        const int column = w.UDetails->ColumnIndex(QString::fromLatin1(Field));
        QVERIFY(column >= 0);
        QTest::mouseClick(w.UDetails->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(w.UDetails->ColumnLeft(column) + 5, 3));
    };
    clickTitle("OPDATE");
    QCOMPARE(numbers(), QStringLiteral("2 3 1"));
    clickTitle("NUMERO");
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));

    // The customer by the start of its name, letter case ignored; an unknown name is refused.
    w.eDenomination->setFocus();
    Type(w.eDenomination, QStringLiteral("cAF"));
    Key(w.eDenomination, Qt::Key_Return);
    QCOMPARE(numbers(), QStringLiteral("3"));
    QCOMPARE(w.ePrincipal->text(), QStringLiteral("C002"));
    QCOMPARE(w.eDenomination->text(), QStringLiteral("Café du Port"));
    w.eDenomination->clear();
    Key(w.eDenomination, Qt::Key_Return);
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    Type(w.eDenomination, QStringLiteral("Zebre"));
    Key(w.eDenomination, Qt::Key_Return);
    QCOMPARE(f.errors, QStringList{QStringLiteral("Client introuvable.")});
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));
}

QTEST_MAIN(TestRLEditor)
#include "tst_rl_editor.moc"
