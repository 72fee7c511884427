// Two delivery-note workstations through the Firebird server: two programs, each started as its
// operator starts it, type the same product again and again on a note of their own at the same
// moment (the first time a line, then "Ajouter aux quantités"). Each write moves the product's
// stock, so the two workstations write the same stock row at once: a write that meets the
// other's is tried again, and one that still cannot be written is refused in French with what
// was typed left on the entry row. What each note shows as saved is in the folder, and the
// stock moved by exactly what is stored.

#include "tests/support/Workstations.h"

#include "SalesSteps.h"

#include "components/qoDataSet.h"
#include "sales/documents/TBLF.h"

#include <QLineEdit>

namespace
{

constexpr int Lines = 40;  // typed by each workstation, one unit each
constexpr int Product = 6; // BIERE25, stock 120 in the demo folder

TBLF *Note()
{
    return Operator::Active<TBLF>();
}

// The quantity of the product the note on screen shows as saved (-1 while a line is being
// written). The operator's current line is left where it was.
int QuantityShown()
{
    TqoDataSet *lines = Note()->Data->Lines;
    if (lines->State() != dsBrowse)
        return -1;
    const TBookmark here = lines->GetBookmark();
    double shown = 0;
    for (lines->First(); !lines->Eof(); lines->Next())
        if (lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == Product &&
            lines->UpdateStatus() == usUnmodified)
            shown += lines->FieldByName(QStringLiteral("QTE"))->AsFloat();
    lines->GotoBookmark(here);
    return int(shown);
}

// What the engine says in its own words; the operator must never read it.
bool EngineWords(const QString &Text)
{
    for (const char *w :
         {"deadlock", "lock conflict", "update conflicts", "concurrent transaction", "exception"})
        if (Text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

// One workstation: "Bon de livraison", a new note for its customer, then (once the other
// workstation is there too) its lines typed one after the other.
class Workstation : public QObject
{
    Q_OBJECT

private slots:
    void typeLinesOfOneProduct()
    {
        QVERIFY(Operator::SignIn());
        QVERIFY(Operator::MainWindowActive());
        SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
        QCOMPARE(Operator::Messages(), QStringList());
        // A new note of each workstation's own customer.
        SalesSteps::BeginDocument(Workstations::Name() == QLatin1String("A") ? QStringLiteral("CL0001")
                                                                             : QStringLiteral("CL0002"));
        QCOMPARE(Operator::Messages(), QStringList());
        // Both are ready before either types, so that the lines cross.
        QVERIFY(Workstations::Meet());

        auto *ref = Operator::Child<QLineEdit>(QStringLiteral("rxRef"));
        QVERIFY(ref);
        int refused = 0;
        for (int i = 0; i < Lines; ++i) {
            const int before = QuantityShown();
            // The product is on the note already: its quantity grows.
            if (before > 0)
                Operator::OnDialog([](QWidget *d) {
                    return Operator::ClickButton(QStringLiteral("Ajouter aux quantités"), d);
                });
            if (Operator::Focus() != ref) {
                Operator::Key(Qt::Key_F4);
                Operator::Settle(20);
            }
            QCOMPARE(Operator::Focus(), static_cast<QWidget *>(ref));
            Operator::Enter(QStringLiteral("BIERE25"));
            Operator::Enter(QStringLiteral("1"));
            Operator::Enter(QStringLiteral("4"));
            Operator::Settle(20);
            const QStringList said = Operator::Messages();
            Operator::ClearMessages();
            if (said.isEmpty()) {
                QCOMPARE(QuantityShown(), before + 1);
                continue;
            }
            // Refused: told in French, the line not shown as saved.
            ++refused;
            for (const QString &m : said)
                QVERIFY2(!EngineWords(m), qPrintable(m));
            QCOMPARE(QuantityShown(), before);
            Operator::Key(Qt::Key_Escape);
            Operator::Settle(20);
        }
        Operator::Settle(200);
        QCOMPARE(Operator::Messages(), QStringList());
        // What the note showed, for the test to read the folder against.
        QVERIFY(
            Workstations::Tell(QStringLiteral("%1 %2 %3")
                                   .arg(Note()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger())
                                   .arg(QuantityShown())
                                   .arg(refused)));
    }
};

class TestTwoNotes : public QObject
{
    Q_OBJECT

    Workstations stations; // the server started with the test

    double stock()
    {
        return stations.Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Product))
            .toDouble();
    }

private slots:
    void initTestCase()
    {
        if (const QString why = stations.unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(stations.isValid());
    }

    void twoNotesOfOneProduct()
    {
        const double before = stock();
        QString said;
        QVERIFY2(stations.Run({}, &said), qPrintable(said));

        int stored = 0;
        int refusedInAll = 0;
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
            const QStringList told = stations.Told(name).split(u' ');
            QCOMPARE(told.size(), 3);
            const int note = told[0].toInt(), shown = told[1].toInt(), refused = told[2].toInt();
            // What the note shows as saved is in the folder, and nothing more.
            QCOMPARE(stations
                         .Value(QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM DETAILBL WHERE BL=%1 AND "
                                               "PRODUIT=%2 AND NAUTO<>2147483647")
                                    .arg(note)
                                    .arg(Product))
                         .toInt(),
                     shown);
            QCOMPARE(shown + refused, Lines);
            stored += shown;
            refusedInAll += refused;
        }
        // A write that met the other workstation's was tried again: under this load none is refused.
        QCOMPARE(refusedInAll, 0);
        // The stock moved by exactly what is stored.
        QCOMPARE(stock(), before - stored);
    }
};

WORKSTATIONS_TEST_MAIN(Workstation, TestTwoNotes)

#include "tst_two_notes.moc"
