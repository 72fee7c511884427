// Two workstations on one record through the Firebird server: two programs, each started as its
// operator starts it, show the same record; A saves a change, then B saves its own change of the
// same value, typed over what its screen still showed (a price and a customer card, a delivery
// note's header and its line). B is told in French that the record
// changed meanwhile and shows the folder's value again: A's change is not written over. A
// delivery note deleted on B while A has it open: A's next line is refused, A is told that the
// note was deleted and no longer shows it. The folder is read back after each road.

#include "tests/support/Workstations.h"

#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "components/qoButton.h"
#include "components/qoRich.h"
#include "core/datamodule/SimpleDataSet.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "sales/documents/TBLF.h"
#include "sales/thirdparties/Tiers.h"
#include "sales/thirdparties/Tiers_Data.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Products.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>

namespace
{

const char *const RoadVariable = "VORNA_SAME_RECORD_ROAD";
constexpr int Product = 3; // THE
constexpr int Tariff = 1;  // "Tarif normal"
const char *const Customer = "CL0001";

QString road()
{
    return qEnvironmentVariable(RoadVariable);
}

bool isA()
{
    return Workstations::Name() == QLatin1String("A");
}

QString said()
{
    const QString text = Operator::Messages().join(QLatin1Char('|'));
    Operator::ClearMessages();
    return text;
}

// ---- A price on the product card, "Prix de vente" ---------------------------------------------

TProductsF *Products()
{
    return Operator::Active<TProductsF>();
}

void showPrice()
{
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TProductsF")));
    Operator::Settle(100);
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("rxRef"))));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("THE"));
    Operator::Settle(100);
    QCOMPARE(Products()->Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), Product);
    QVERIFY(Operator::ShowTab(Operator::Child<QTabWidget>(QStringLiteral("PageProduit")),
                              QStringLiteral("Prix de vente")));
    QVERIFY(Operator::ClickRow(Operator::Shown<TProGrid>(QStringLiteral("GPrix")), QStringLiteral("TARIF"),
                               Tariff, 0));
}

// The value typed over the price shown, Enter: the card saves it.
void typePrice(const QString &Value)
{
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("eValeur"))));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Value);
    Operator::Settle(300);
}

QString priceShown()
{
    TDataSet *prices = Products()->Data->Prix;
    if (!prices->Locate(QStringLiteral("TARIF"), Tariff, 0))
        return QStringLiteral("(no row)");
    return QString::number(prices->FieldByName(QStringLiteral("VALEUR"))->AsFloat());
}

// The card's "Désignation" (a memo) typed over, saved by its toolbar's button.
void showDesignation()
{
    showPrice();
    QVERIFY(Operator::ShowTab(Operator::Child<QTabWidget>(QStringLiteral("PageProduit")),
                              QStringLiteral("Informations générales")));
    QVERIFY(Operator::ShowTab(Products()->PageInfos, QStringLiteral("Désignation")));
}

void typeDesignation(const QString &Value)
{
    Operator::Click(Products()->eRich);
    Operator::Settle(100);
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(Value);
    QVERIFY(RichControl && RichControl->Enregistrer->isVisible());
    Operator::Click(RichControl->Enregistrer);
    Operator::Settle(300);
}

// What the card's editor shows.
QString designationShown()
{
    QTextDocument text;
    text.setHtml(Products()->Data->iProduits->FieldByName(QStringLiteral("DESIGNATION"))->AsString());
    return text.toPlainText().trimmed();
}

// ---- A customer's card --------------------------------------------------------------------------

TTiersF *Card()
{
    return Operator::Active<TTiersF>();
}

QWidget *registerEdit()
{
    return Operator::Child<QWidget>(QStringLiteral("eNRC"));
}

void showCustomer()
{
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    Operator::Settle(100);
    const int code =
        Operator::Value(
            QStringLiteral("SELECT CODE FROM CLIENTS WHERE PRINCIPAL='%1'").arg(QLatin1String(Customer)))
            .toInt();
    QVERIFY(code != 0);
    QVERIFY(Operator::ClickRow(Card()->CltGrid, QStringLiteral("CODE"), code, 1, true));
    Operator::Settle(100);
    QCOMPARE(Card()->Data->Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger(), code);
    QVERIFY(SalesSteps::Reach(registerEdit()));
}

void typeRegister(const QString &Value)
{
    SalesSteps::TypeOver(registerEdit(), Value);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(300);
}

QString registerShown()
{
    return Card()->Data->Tiers->FieldByName(QStringLiteral("NRC"))->AsString();
}

// ---- A delivery note ----------------------------------------------------------------------------

TBLF *Note()
{
    return Operator::Active<TBLF>();
}

// A note of one line made on A, shown on B from the list; A's note on A.
void showNote()
{
    if (isA()) {
        SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
        SalesSteps::BeginDocument(QString::fromLatin1(Customer));
        SalesSteps::TypeLine(QStringLiteral("BIERE25"), QStringLiteral("2"), QStringLiteral("4"));
        QVERIFY(Workstations::Tell(Note()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsString()));
        QVERIFY(Workstations::Meet(QStringLiteral("note made")));
        return;
    }
    QVERIFY(Workstations::Meet(QStringLiteral("note made")));
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    const int note = Workstations::Heard(QStringLiteral("A")).toInt();
    QVERIFY(note != 0);
    if (!Note()->eCODE->isVisible())
        QVERIFY(Operator::ClickRow(Note()->Grille, QStringLiteral("CODE"), note, 0, true));
    Operator::Settle(100);
    QCOMPARE(Note()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger(), note);
}

// "Enlevées par" typed over, Ctrl+E: the header saved.
void typeCollector(const QString &Value)
{
    auto *header = Note()->findChild<TDocumentHeaderWidgets *>();
    QVERIFY(header);
    SalesSteps::TypeOver(header->Chauffeur, Value);
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(300);
}

QString collectorShown()
{
    return Note()->Data->BL->FieldByName(QStringLiteral("CHAUFFEUR"))->AsString();
}

// The line's quantity typed over after a click on its cell (which gives the keys to the edit laid
// over it, its text selected), Enter, and Enter on the price: the line saved.
void typeQuantity(const QString &Value)
{
    TProGrid *grid = Note()->LineGrid;
    TDataSet *lines = Note()->Data->DetailsBL;
    const TField *product = lines->FieldByName(QStringLiteral("PRODUIT"));
    int row = -1;
    for (int r = 0; r < lines->RecordCount() && row < 0; ++r)
        if (lines->valueAt(r, product).toInt() != 2147483647)
            row = r;
    QVERIFY(row >= 0);
    Operator::Click(grid->viewport(),
                    Operator::CellPoint(grid, row, grid->ColumnIndex(QStringLiteral("QTE"))));
    Operator::Settle(50);
    Operator::Enter(Value);
    Operator::Key(Qt::Key_Return); // the price kept as shown
    Operator::Settle(300);
}

QString quantityShown()
{
    TDataSet *lines = Note()->Data->DetailsBL;
    if (!lines->Locate(QStringLiteral("PRODUIT"), 6, 0))
        return QStringLiteral("(no line)");
    return QString::number(lines->FieldByName(QStringLiteral("QTE"))->AsFloat());
}

} // namespace

// One workstation: the road named by the test, A first, B after it.
class Workstation : public QObject
{
    Q_OBJECT

    // Both show the value; A saves ValueA, then B saves ValueB over what it still shows. Each
    // tells what it was told and the value it shows afterwards.
    static void savedOnBoth(void (*Show)(), void (*Type)(const QString &), QString (*Shown)(),
                            const QString &ValueA, const QString &ValueB)
    {
        Show();
        QCOMPARE(said(), QString());
        QVERIFY(Workstations::Meet(QStringLiteral("shown")));
        if (!isA())
            QVERIFY(Workstations::Meet(QStringLiteral("saved")));
        Type(isA() ? ValueA : ValueB);
        const QString text = said();
        if (isA())
            QVERIFY(Workstations::Meet(QStringLiteral("saved")));
        QVERIFY(Workstations::Tell(text + u'#' + Shown()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Operator::SignIn());
        QVERIFY(Operator::MainWindowActive());
        Operator::ClearMessages();
    }

    void sameRecord()
    {
        if (road() == QLatin1String("price"))
            savedOnBoth(showPrice, typePrice, priceShown, QStringLiteral("4,35"), QStringLiteral("5,15"));
        else if (road() == QLatin1String("customer"))
            savedOnBoth(showCustomer, typeRegister, registerShown, QStringLiteral("RC-A"),
                        QStringLiteral("RC-B"));
        else if (road() == QLatin1String("designation"))
            savedOnBoth(showDesignation, typeDesignation, designationShown, QStringLiteral("Thé vert A"),
                        QStringLiteral("Thé vert B"));
        else if (road() == QLatin1String("note header"))
            savedOnBoth(showNote, typeCollector, collectorShown, QStringLiteral("Samir"),
                        QStringLiteral("Karim"));
        else if (road() == QLatin1String("note line"))
            savedOnBoth(showNote, typeQuantity, quantityShown, QStringLiteral("5"), QStringLiteral("7"));
        else if (road() == QLatin1String("deleted note")) {
            if (isA()) {
                SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
                // A note of one line, left open.
                SalesSteps::BeginDocument(QString::fromLatin1(Customer));
                SalesSteps::TypeLine(QStringLiteral("BIERE25"), QStringLiteral("1"), QStringLiteral("4"));
                QCOMPARE(said(), QString());
                const int note = Note()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger();
                const int number = Note()->Data->BL->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
                QVERIFY(Workstations::Tell(QStringLiteral("%1 %2").arg(note).arg(number)));
                QVERIFY(Workstations::Meet(QStringLiteral("typed")));
                QVERIFY(Workstations::Meet(QStringLiteral("deleted")));
                // The next line, on a note that no longer exists.
                SalesSteps::TypeLine(QStringLiteral("BIERE25"), QStringLiteral("2"), QStringLiteral("4"));
                Operator::Settle(200);
                const QString text = said();
                QVERIFY(Workstations::Tell(QStringLiteral("%1 %2#%3#%4#%5")
                                               .arg(note)
                                               .arg(number)
                                               .arg(text)
                                               .arg(Note()->Pages->currentIndex())
                                               .arg(Note()->eCODE->text())));
            } else {
                QVERIFY(Workstations::Meet(QStringLiteral("typed")));
                // The note A typed, shown from the list and deleted, its questions answered yes.
                SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
                const int note = Workstations::Heard(QStringLiteral("A")).section(u' ', 0, 0).toInt();
                QVERIFY(note != 0);
                if (!Note()->eCODE->isVisible())
                    QVERIFY(Operator::ClickRow(Note()->Grille, QStringLiteral("CODE"), note, 0, true));
                Operator::Settle(100);
                QCOMPARE(Note()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger(), note);
                for (int i = 0; i < 2; ++i)
                    Operator::OnDialog([](QWidget *d) {
                        return d->objectName() == QLatin1String("MsgDlg") &&
                               Operator::ClickButton(QStringLiteral("Oui"), d);
                    });
                Operator::MainWindowActive();
                Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
                Operator::Settle(300);
                // Asked, and deleted.
                const QString asked = said();
                QVERIFY2(asked.contains(QStringLiteral("supprimer ce document")), qPrintable(asked));
                QVERIFY(Workstations::Tell(
                    Operator::Value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE=%1").arg(note))
                        .toString()));
                QVERIFY(Workstations::Meet(QStringLiteral("deleted")));
            }
        }
    }
};

class TestSameRecord : public QObject
{
    Q_OBJECT

    Workstations stations; // the server started with the test

    // Runs Road on both workstations: what each told, split at '#'.
    bool run(const QString &Road, QStringList *A, QStringList *B)
    {
        QString out;
        if (!stations.Run({{QString::fromLatin1(RoadVariable), Road}}, &out)) {
            qWarning("%s", qPrintable(out));
            return false;
        }
        *A = stations.Told(QStringLiteral("A")).split(u'#');
        *B = stations.Told(QStringLiteral("B")).split(u'#');
        return true;
    }

private slots:
    void initTestCase()
    {
        if (const QString why = stations.unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(stations.isValid());
    }

    // One value saved on A, then on B over what B still showed: B is told, shows A's value, and
    // the folder keeps A's.
    void savedOnBoth_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("sql");  // the value in the folder
        QTest::addColumn<QString>("kept"); // A's value, as the folder and B's screen show it
        QTest::newRow("one price saved on both")
            << "price"
            << QStringLiteral("SELECT VALEUR FROM PRIXPRODUITS WHERE PRODUIT=%1 AND TARIF=%2")
                   .arg(Product)
                   .arg(Tariff)
            << "4.35";
        QTest::newRow("one customer card on both")
            << "customer"
            << QStringLiteral("SELECT NRC FROM CLIENTS WHERE PRINCIPAL='%1'").arg(QLatin1String(Customer))
            << "RC-A";
        // A memo: the product's designation, its text read out of what the folder holds.
        QTest::newRow("one product's designation on both")
            << "designation"
            << QStringLiteral("SELECT IIF(DESIGNATION CONTAINING 'Thé vert A', 'Thé vert A', 'autre') FROM "
                              "PRODUITS WHERE CODE=%1")
                   .arg(Product)
            << QStringLiteral("Thé vert A");
        // The note A made, shown on both.
        QTest::newRow("one note's header on both")
            << "note header" << QStringLiteral("SELECT FIRST 1 CHAUFFEUR FROM BL ORDER BY DT DESC")
            << "Samir";
        QTest::newRow("one note's line on both")
            << "note line"
            << QStringLiteral(
                   "SELECT FIRST 1 D.QTE FROM DETAILBL D JOIN BL B ON B.CODE=D.BL WHERE D.PRODUIT=6 "
                   "ORDER BY B.DT DESC")
            << "5";
    }
    void savedOnBoth()
    {
        QFETCH(QString, road);
        QFETCH(QString, sql);
        QFETCH(QString, kept);
        QStringList a, b;
        QVERIFY(run(road, &a, &b));
        QCOMPARE(a.size(), 2);
        QCOMPARE(b.size(), 2);
        // A saved without a word and shows its value.
        QCOMPARE(a[0], QString());
        QCOMPARE(a[1], kept);
        // B was told in French, once, and shows the folder's value again.
        QVERIFY2(b[0].contains(QStringLiteral("modifié sur un autre poste")) && !b[0].contains(u'|'),
                 qPrintable(b[0]));
        QCOMPARE(b[1], kept);
        const QVariant stored = stations.Value(sql);
        QCOMPARE(stored.typeId() == QMetaType::QString ? stored.toString().trimmed()
                                                       : QString::number(stored.toDouble()),
                 kept);
    }

    // B deletes the note A has open; A's next line: A is told the note was deleted, and no longer
    // shows it; nothing of it is left in the folder.
    void noteDeletedWhileOpenElsewhere()
    {
        QStringList a, b;
        QVERIFY(run(QStringLiteral("deleted note"), &a, &b));
        QCOMPARE(b.join(u'#'), QStringLiteral("0"));
        QCOMPARE(a.size(), 4);
        const int note = a[0].section(u' ', 0, 0).toInt();
        QVERIFY(note != 0);
        QVERIFY2(a[1].contains(QStringLiteral("supprimé sur un autre poste")) && !a[1].contains(u'|'),
                 qPrintable(a[1]));
        // The note's number is no longer shown, nor its page.
        QCOMPARE(a[2], QStringLiteral("0"));
        QCOMPARE(a[3], QString());
        QCOMPARE(stations.Value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE=%1").arg(note)).toInt(),
                 0);
        QCOMPARE(
            stations.Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(note)).toInt(), 0);
    }
};

WORKSTATIONS_TEST_MAIN(Workstation, TestSameRecord)

#include "tst_same_record.moc"
