// A delivery-note line whose commit the folder refuses (in life a lost server or a full disk;
// here a rule of the folder at commit): the operator is told in French, nothing is stored, the
// note does not show the line as saved, what was typed is still there, and once the folder
// accepts again the same Enter stores the line once.

#include "tests/support/Operator.h"

#include "SalesSteps.h"

#include "components/qoDataSet.h"
#include "sales/documents/BLU.h"

#include <QLineEdit>

namespace
{

constexpr int Tatin = 9; // "TATIN", 6,50

TBLF *Note()
{
    return Operator::Active<TBLF>();
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// The quantity of the tart the note shows as written to the folder (a line being typed or
// waiting to be written is not). The operator's current line is left where it was.
double SavedShown()
{
    TqoDataSet *lines = Note()->Data->Lines;
    if (lines->State() != dsBrowse)
        return 0;
    const TBookmark here = lines->GetBookmark();
    double q = 0;
    for (lines->First(); !lines->Eof(); lines->Next())
        if (lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == Tatin &&
            lines->UpdateStatus() == usUnmodified)
            q += lines->FieldByName(QStringLiteral("QTE"))->AsFloat();
    lines->GotoBookmark(here);
    return q;
}

double Stored(int Code)
{
    return Operator::Value(
               QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2").arg(Code).arg(Tatin))
        .toDouble();
}

} // namespace

class TestRefusedCommit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The rule is read by a connection when it attaches: set before the program opens the
        // folder. While T_TEST_REFUSE holds a row, a transaction that wrote a tart line is
        // refused at its commit.
        QVERIFY(Operator::Exec(QStringLiteral("CREATE EXCEPTION E_TEST_COMMIT 'Refus de test à la validation'")));
        QVERIFY(Operator::Exec(QStringLiteral("CREATE TABLE T_TEST_REFUSE (X INTEGER)")));
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO T_TEST_REFUSE VALUES (1)")));
        QVERIFY(Operator::Exec(QStringLiteral(
            "CREATE TRIGGER T_TEST_TART FOR DETAILBL ACTIVE AFTER INSERT OR UPDATE POSITION 99 AS "
            "DECLARE V INTEGER; BEGIN IF (NEW.PRODUIT = 9 AND EXISTS (SELECT 1 FROM T_TEST_REFUSE)) THEN "
            "V = RDB$SET_CONTEXT('USER_TRANSACTION', 'REFUSE', '1'); END")));
        QVERIFY(Operator::Exec(QStringLiteral(
            "CREATE TRIGGER T_TEST_COMMIT ACTIVE ON TRANSACTION COMMIT AS BEGIN "
            "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REFUSE') = '1') THEN EXCEPTION E_TEST_COMMIT; END")));
        QVERIFY(Operator::SignIn());
        QVERIFY(Operator::MainWindowActive());
        SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    }

    void refusedCommitShowsNothingSaved()
    {
        SalesSteps::BeginDocument(QStringLiteral("CL0001"));
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        // A line the folder accepts first.
        Operator::Key(Qt::Key_F4);
        Operator::Settle(50);
        Operator::Enter(QStringLiteral("COCA33"));
        Operator::Enter(QStringLiteral("1"));
        Operator::Enter(QStringLiteral("3"));
        Operator::Settle(100);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        const int note = Note()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger();
        QVERIFY(note > 0);

        auto *ref = Operator::Child<QLineEdit>(QStringLiteral("rxRef"));
        QVERIFY(ref);
        if (Operator::Focus() != ref) {
            Operator::Key(Qt::Key_F4);
            Operator::Settle(50);
        }
        Operator::Enter(QStringLiteral("TATIN"));
        Operator::Enter(QStringLiteral("2"));
        Operator::Type(QStringLiteral("6"));
        QWidget *price = Operator::Focus();
        Operator::Key(Qt::Key_Return);
        Operator::Settle(200);
        // Refused in French, never the rule's name or the engine's words.
        const QString said = Shown();
        QVERIFY2(said.contains(QStringLiteral("rien n'a été enregistré")) ||
                     said.contains(QStringLiteral("Refus de test à la validation")),
                 qPrintable(said));
        for (const char *w : {"E_TEST_COMMIT", "exception", "trigger", "At "})
            QVERIFY2(!said.contains(QLatin1String(w)), qPrintable(said));
        QCOMPARE(Stored(note), 0.0);
        QCOMPARE(SavedShown(), 0.0);
        // What was typed is still there to be written again.
        auto *priceEdit = qobject_cast<QLineEdit *>(price);
        const bool pending = Note()->Data->Lines->ChangeCount() > 0 ||
                             (priceEdit && priceEdit->text().contains(QLatin1Char('6')));
        QVERIFY2(pending, qPrintable(priceEdit ? priceEdit->text() : Operator::FocusName()));

        // The folder accepts again: the same line is written once.
        Operator::ClearMessages();
        QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM T_TEST_REFUSE")));
        if (Operator::Focus() != price)
            QVERIFY(Operator::FocusOn(price));
        Operator::Key(Qt::Key_Return);
        Operator::Settle(200);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QCOMPARE(Stored(note), 2.0);
        QCOMPARE(SavedShown(), 2.0);
        QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2")
                                     .arg(note)
                                     .arg(Tatin))
                     .toInt(),
                 1);
    }
};

OPERATOR_TEST_MAIN(TestRefusedCommit)
#include "tst_refused_commit.moc"
