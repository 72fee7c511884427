#include "tests/support/Operator.h"
#include "tests/operator/SalesSteps.h"

#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "stock/documents/ReintegrationData.h"
#include "stock/documents/ReintegrationForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

// The reintegration notes' search page as the operator keys it: the structure (code or name),
// the product (reference or designation) and the period narrow the list, by number; the
// number typed finds its note, also one made since the list was read; an unknown number is
// told. A new note's "Ajouter des lignes" lists its structure's issue notes only, found by
// their number too.
class TestReintegrationSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void criteriaNarrowTheList_data();
    void criteriaNarrowTheList();
    void numberFindsItsNote_data();
    void numberFindsItsNote();
    void pickerListsTheStructuresIssueNotes();

private:
    static TFReintegration *window() { return Operator::Active<TFReintegration>(); }
    static QList<int> listed()
    {
        QList<int> r;
        TDataSet *l = window()->Data->RL;
        const TBookmark at = l->GetBookmark();
        for (l->First(); !l->Eof(); l->Next())
            r << l->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
        l->GotoBookmark(at);
        return r;
    }
    static int current() { return window()->Data->RL->FieldByName(QStringLiteral("NUMERO"))->AsInteger(); }
    int m_year = 0;
};

namespace
{
QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

QString day(int Year, int Month, int Day)
{
    return QDate(Year, Month, Day).toString(Qt::ISODate);
}
} // namespace

void TestReintegrationSearch::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
    m_year = FiscalYearStart().year();
    // Two building sites; flour came back from the first in February, oil from the second in
    // June and from the first in November. The sites' issue notes: two of the second (the later
    // one printed), one of the first, and one of the second from last year.
    const QStringList rows{
        QStringLiteral(
            "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (810, 'S10', 'Chantier Nord', 8)"),
        QStringLiteral(
            "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (811, 'S11', 'Atelier Sud', 8)"),
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (950, 'FARINE', 'Farine T55', 1)"),
        QStringLiteral(
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (951, 'HUILE', 'Huile de table', 1)"),
        QStringLiteral("INSERT INTO REINTEGRATION (CODE, NUMERO, CLIENT, OPDATE) VALUES (701, 1, 810, '%1')")
            .arg(day(m_year, 2, 10)),
        QStringLiteral("INSERT INTO REINTEGRATION (CODE, NUMERO, CLIENT, OPDATE) VALUES (702, 2, 811, '%1')")
            .arg(day(m_year, 6, 10)),
        QStringLiteral("INSERT INTO REINTEGRATION (CODE, NUMERO, CLIENT, OPDATE) VALUES (703, 3, 810, '%1')")
            .arg(day(m_year, 11, 10)),
        QStringLiteral("INSERT INTO REINTEGRATIONS (ID, REINTEGRATION, PRODUIT, LOT, QTE, PMP) VALUES (701, "
                       "701, 950, 0, 1, 2)"),
        QStringLiteral("INSERT INTO REINTEGRATIONS (ID, REINTEGRATION, PRODUIT, LOT, QTE, PMP) VALUES (702, "
                       "702, 951, 0, 1, 3)"),
        QStringLiteral("INSERT INTO REINTEGRATIONS (ID, REINTEGRATION, PRODUIT, LOT, QTE, PMP) VALUES (703, "
                       "703, 951, 0, 1, 3)"),
        QStringLiteral(
            "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS) VALUES (610, 21, %1, '%2', 811)")
            .arg(m_year)
            .arg(day(m_year, 3, 1)),
        QStringLiteral(
            "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS) VALUES (611, 22, %1, '%2', 810)")
            .arg(m_year)
            .arg(day(m_year, 4, 1)),
        QStringLiteral("INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS, PRINTED) VALUES (612, 23, %1, "
                       "'%2', 811, 1)")
            .arg(m_year)
            .arg(day(m_year, 5, 1)),
        QStringLiteral("INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS) VALUES (613, 9, %1, '%2', 811)")
            .arg(m_year - 1)
            .arg(day(m_year - 1, 12, 1))};
    for (const QString &sql : rows)
        QVERIFY2(Operator::Exec(sql), qPrintable(sql));
    QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Bons de réintégration")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFReintegration")));
    Operator::Settle(100);
}

void TestReintegrationSearch::init()
{
    Operator::ClearMessages();
    Operator::MainWindowActive();
    // Each case starts from the whole fiscal year, any structure and product.
    window()->PrepareData();
    window()->Pages->setCurrentIndex(0);
    Operator::Settle(50);
    QCOMPARE(listed(), (QList<int>{1, 2, 3}));
    QCOMPARE(current(), 3);
    // An edit without the focus shows what an empty criterion means.
    QVERIFY(Operator::FocusOn(window()->eNumero));
    QCOMPARE(window()->eStructureNom->text(), QStringLiteral("Tous (Toutes)"));
    QCOMPARE(window()->eProduitD->text(), QStringLiteral("Tous les produits"));
}

void TestReintegrationSearch::criteriaNarrowTheList_data()
{
    QTest::addColumn<QStringList>("picks"); // "edit=typed", in order; "eDebut=MM-DD" for a date
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("structure by code") << QStringList{"eStructureCode=S11"} << QList<int>{2};
    QTest::newRow("structure by name") << QStringList{"eStructureNom=Chantier"} << QList<int>{1, 3};
    QTest::newRow("product by reference") << QStringList{"eProduitRef=HUILE"} << QList<int>{2, 3};
    QTest::newRow("product by designation") << QStringList{"eProduitD=Farine"} << QList<int>{1};
    QTest::newRow("structure and product")
        << QStringList{"eStructureNom=Chantier", "eProduitRef=HUILE"} << QList<int>{3};
    QTest::newRow("from a date") << QStringList{"eDebut=06-01"} << QList<int>{2, 3};
    QTest::newRow("between two dates") << QStringList{"eDebut=03-01", "eFin=10-31"} << QList<int>{2};
    QTest::newRow("a product the structure never brought back")
        << QStringList{"eStructureCode=S11", "eProduitD=Farine"} << QList<int>{};
}

void TestReintegrationSearch::criteriaNarrowTheList()
{
    QFETCH(QStringList, picks);
    QFETCH(QList<int>, numbers);
    TFReintegration *w = window();
    for (const QString &pick : picks) {
        const QString name = pick.section(QLatin1Char('='), 0, 0);
        const QString typed = pick.section(QLatin1Char('='), 1);
        if (auto *date = w->findChild<QDateEdit *>(name)) {
            // As the calendar drops it in.
            date->setDate(QDate::fromString(QStringLiteral("%1-%2").arg(m_year).arg(typed), Qt::ISODate));
        } else {
            auto *lookup = w->findChild<TqoDBLookupEdit *>(name);
            QVERIFY2(lookup, qPrintable(name));
            SalesSteps::TypeOver(lookup, typed);
            Operator::Key(Qt::Key_Return);
        }
        Operator::Settle(100);
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QTRY_COMPARE(listed(), numbers);
    // The list opens on its newest note, the last.
    if (!numbers.isEmpty())
        QCOMPARE(current(), numbers.last());
    // The structures were searched in the order of the name typed.
    if (picks.first().startsWith(QLatin1String("eStructureNom")))
        QCOMPARE(DM->Structures->IndexFieldNames(), QStringLiteral("RSOUNOM"));
    // Both edits of a criterion show the one choice.
    if (picks.first().startsWith(QLatin1String("eStructure")))
        QCOMPARE(w->eStructureNom->text(), picks.first().contains(QLatin1String("S11"))
                                               ? QStringLiteral("Atelier Sud")
                                               : QStringLiteral("Chantier Nord"));

    // Escape in a lookup: any product again.
    if (picks.first().startsWith(QLatin1String("eProduit")) && picks.size() == 1) {
        auto *lookup = w->findChild<TqoDBLookupEdit *>(picks.first().section(QLatin1Char('='), 0, 0));
        QVERIFY(Operator::FocusOn(lookup));
        // The first Escape closes the list the edit dropped on the focus.
        if (lookup->PopupVisible())
            Operator::Key(Qt::Key_Escape);
        Operator::Key(Qt::Key_Escape);
        Operator::Settle(100);
        QCOMPARE(lookup->text(), QStringLiteral(""));
        QTRY_COMPARE(listed(), (QList<int>{1, 2, 3}));
    }
}

void TestReintegrationSearch::numberFindsItsNote_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("madeSince"); // a note written after the list was read
    QTest::addColumn<int>("found");         // 0: none, the current note stays
    QTest::newRow("while typed") << "2" << false << QString() << 2;
    QTest::newRow("Enter") << "1" << true << QString() << 1;
    QTest::newRow("made since, Enter") << "4" << true
                                       << "INSERT INTO REINTEGRATION (CODE, NUMERO, CLIENT, OPDATE) "
                                          "VALUES (704, 4, 811, '%1')"
                                       << 4;
    QTest::newRow("unknown, Enter") << "99" << true << QString() << 0;
}

void TestReintegrationSearch::numberFindsItsNote()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, madeSince);
    QFETCH(int, found);
    if (!madeSince.isEmpty())
        QVERIFY(Operator::Exec(madeSince.arg(day(m_year, 12, 1))));
    SalesSteps::TypeOver(window()->eNumero, typed);
    if (enter)
        Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    if (found == 0) {
        QVERIFY2(Shown().contains(QStringLiteral("Recherche infructueuse.")), qPrintable(Shown()));
        QCOMPARE(current(), 3);
    } else {
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QCOMPARE(current(), found);
    }
    if (!madeSince.isEmpty())
        QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM REINTEGRATION WHERE CODE=704")));
}

void TestReintegrationSearch::pickerListsTheStructuresIssueNotes()
{
    TFReintegration *w = window();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QVERIFY(Operator::FocusOn(w->eStructure));
    Operator::Type(QStringLiteral("Atelier"));
    Operator::Settle(50);
    QCOMPARE(w->eStructure->currentData().toInt(), 811);
    // The note is stored before its lines are chosen: a number that cannot number it keeps the
    // page where it was, the number as typed and the note unwritten.
    const QString proposed = w->eCODE->text();
    const int notes0 = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM REINTEGRATION")).toInt();
    SalesSteps::TypeOver(w->eCODE, QStringLiteral("99999999999"));
    QVERIFY(!Operator::ShowTab(w->Corps, QStringLiteral("Ajouter des lignes")));
    const QStringList refused = Operator::Messages();
    QVERIFY2(refused.size() == 1 && refused.first().contains(QStringLiteral("Numéro invalide")),
             qPrintable(refused.join(u'|')));
    QCOMPARE(w->Corps->currentIndex(), 0);
    QCOMPARE(w->eCODE->text(), QStringLiteral("9999999999"));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM REINTEGRATION")).toInt(), notes0);
    Operator::ClearMessages();
    SalesSteps::TypeOver(w->eCODE, proposed);
    QVERIFY(Operator::ShowTab(w->Corps, QStringLiteral("Ajouter des lignes")));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QTableWidget *notes = w->Picker->BSM;
    QStringList numbers;
    for (int r = 0; r < notes->rowCount(); ++r)
        numbers << notes->item(r, 0)->text();
    // The fiscal year's, oldest first, the last one current.
    QCOMPARE(numbers, (QStringList{QStringLiteral("21"), QStringLiteral("23")}));
    QCOMPARE(notes->currentRow(), 1);
    // The printed one carries the mark.
    QCOMPARE(notes->item(0, 2)->data(Qt::UserRole).toInt(), 0);
    QCOMPARE(notes->item(1, 2)->data(Qt::UserRole).toInt(), 1);
    // A note found by its number as it is typed, its open lines shown.
    QVERIFY(Operator::FocusOn(w->Picker->rechBL));
    Operator::Type(QStringLiteral("21"));
    QCOMPARE(notes->currentRow(), 0);
    SalesSteps::TypeOver(w->Picker->rechBL, QStringLiteral("23"));
    QCOMPARE(notes->currentRow(), 1);
    // The stored note says who made it.
    auto *by = w->findChild<QLineEdit *>(QStringLiteral("EstablishedBy"));
    QVERIFY(by && by->isVisible());
    QCOMPARE(by->text(),
             Operator::Value(QStringLiteral("SELECT COMMERCIAL FROM COMMERCIAUX WHERE CODE=1")).toString());
    // The period narrowed: only the March note.
    w->Picker->eFin->setDate(QDate(m_year, 4, 1));
    Operator::Settle(50);
    QCOMPARE(notes->rowCount(), 1);
    QCOMPARE(notes->item(0, 0)->text(), QStringLiteral("21"));
    QVERIFY(Operator::ShowTab(w->Corps, QStringLiteral("Détails du retour")));
}

OPERATOR_TEST_MAIN(TestReintegrationSearch)
#include "tst_reintegration_search.moc"
