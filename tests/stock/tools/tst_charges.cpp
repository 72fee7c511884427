// Charges and legal forms as the operator keeps them: codes typed or made from the designation,
// the tax and capacity clamps, renaming, and a pending row on closing.

#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/dialogs/qoMessages.h"
#include "stock/tools/Charges.h"
#include "tests/stock/StockFixture.h"

#include <QRegularExpression>

// Fills in the charges and legal forms windows through their dataset X and their own commands,
// then reads the stored rows back with SQL. Charges are rows of PRODUITS with NATURE 10, legal
// forms are rows of FJ. init signs in with a plain fixture, which codes replaces with one that has
// its own setup. The windows are locals of the tests, so they are destroyed before cleanup drops
// the fixture they work on.
class TestCharges : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void codes_data();
    void codes();
    void clamps_data();
    void clamps();
    void renaming_data();
    void renaming();
    void closingWithARefusedRowShowsIt();
    void legalForms();

private:
    std::unique_ptr<StockFixture> f;
    // Takes ownership of w and returns it once the window has been waited for.
    template <class T> std::unique_ptr<T> show(T *w)
    {
        std::unique_ptr<T> p(w);
        p->show();
        // A failing QVERIFY does a bare return, which cannot compile in a function returning a
        // pointer; the lambda takes that return. The failure is recorded, yet show still hands the
        // window back.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(p.get())); }();
        return p;
    }
    // Turns any exception of Step into true, so that a refusal can be compared with what a data
    // row expects. The exception itself is dropped.
    bool raises(const std::function<void()> &Step)
    {
        try {
            Step();
        } catch (...) {
            return true;
        }
        return false;
    }
};

void TestCharges::init()
{
    f = std::make_unique<StockFixture>();
    QVERIFY(f->sign.folder.isValid());
}

void TestCharges::cleanup()
{
    f.reset();
}

// With format 0 no code is made, so a row without one is refused. With 203, "Frais de transport"
// gets FR and three digits, but a typed XX1 is kept as typed.
void TestCharges::codes_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("ref");    // typed
    QTest::addColumn<QString>("stored"); // a pattern; empty: refused
    QTest::newRow("typed by hand, none given") << 0 << QString() << QString();
    QTest::newRow("typed by hand") << 0 << "TRP"
                                   << "^TRP$";
    QTest::newRow("made from the designation") << 203 << QString() << "^FR\\d{3}$";
    QTest::newRow("typed while codes are made") << 203 << "XX1"
                                                << "^XX1$";
}

void TestCharges::codes()
{
    QFETCH(int, format);
    QFETCH(QString, ref);
    QFETCH(QString, stored);
    // The company's options are read at sign-in.
    f.reset();
    // The reset just above is needed because make_unique runs before the assignment frees the old
    // object: without it two fixtures would exist at the same time.
    f = std::make_unique<StockFixture>(
        1, QStringList{QStringLiteral("UPDATE ENTREPRISE SET FORMAT_CHARGE=%1").arg(format)});
    auto w = show(new TChargesF);
    bool go = true;
    // Command 4 leaves X on a new row, ready for the fields set below. go comes back false because
    // the window has dealt with the command itself.
    w->NavigatorExecute(w->Navigator, 4, go);
    QVERIFY(!go);
    if (!ref.isEmpty())
        w->X->FieldByName("REF")->setAsString(ref);
    w->X->FieldByName("D")->setAsString(QStringLiteral("Frais de transport"));
    const bool refused = raises([&] { w->X->Post(); });
    // An empty pattern stands for the refusal, after which there is no row to read and the test
    // ends.
    QCOMPARE(refused, stored.isEmpty());
    if (refused)
        return;
    const QString code =
        f->value("SELECT REF FROM PRODUITS WHERE NATURE=10 AND D='Frais de transport'").toString();
    // match searches anywhere in the text, so the patterns carry ^ and $; without them TRP would
    // also accept a longer code containing it.
    QVERIFY2(QRegularExpression(stored).match(code).hasMatch(), qPrintable(code));
    // The test never sets TVA: the new charge has to take the company's rate.
    QCOMPARE(f->value("SELECT TVA FROM PRODUITS WHERE NATURE=10").toDouble(),
             f->value("SELECT TVA FROM ENTREPRISE").toDouble());
}

// Negative values are stored as 0, so -5 and -1 both give 0, and an empty capacity gives 0 too.
// Values such as 1 and 6 pass unchanged.
void TestCharges::clamps_data()
{
    QTest::addColumn<QVariant>("tic");
    QTest::addColumn<QVariant>("utic");
    QTest::addColumn<double>("ticStored");
    QTest::addColumn<double>("uticStored");
    QTest::newRow("negative tax and capacity") << QVariant(-5.0) << QVariant(-1.0) << 0.0 << 0.0;
    QTest::newRow("empty capacity is 0, not 1") << QVariant(2.5) << QVariant() << 2.5 << 0.0;
    QTest::newRow("kept") << QVariant(1.0) << QVariant(6.0) << 1.0 << 6.0;
}

void TestCharges::clamps()
{
    QFETCH(QVariant, tic);
    QFETCH(QVariant, utic);
    QFETCH(double, ticStored);
    QFETCH(double, uticStored);
    auto w = show(new TChargesF);
    w->X->Append();
    w->X->FieldByName("REF")->setAsString(QStringLiteral("TX"));
    w->X->FieldByName("D")->setAsString(QStringLiteral("Taxe"));
    for (const auto &[field, value] : {std::pair{"TIC", tic}, std::pair{"UTIC", utic}}) {
        if (value.isNull())
            w->X->FieldByName(QString::fromLatin1(field))->Clear();
        else
            w->X->FieldByName(QString::fromLatin1(field))->setAsFloat(value.toDouble());
    }
    w->X->Post();
    QCOMPARE(f->value("SELECT TIC FROM PRODUITS WHERE REF='TX'").toDouble(), ticStored);
    QCOMPARE(f->value("SELECT UTIC FROM PRODUITS WHERE REF='TX'").toDouble(), uticStored);
}

// The answer is trimmed and put in capitals, so " port " gives PORT. Three blanks leave nothing
// after trimming, and TRP stays.
void TestCharges::renaming_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("capitals") << " port "
                              << "PORT";
    QTest::newRow("blanks change nothing") << "   "
                                           << "TRP";
}

// The charge and the legal form share code 90 and reference TRP, so one data row checks both
// windows.
void TestCharges::renaming()
{
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (90, 'TRP', 'Transport', 10)"));
    QVERIFY(f->exec("INSERT INTO FJ (CODE, REF, LIBELLE) VALUES (90, 'TRP', 'Société')"));
    QString prompt;
    // One handler serves both questions; prompt is overwritten by the second, so it is compared
    // after each call. It returns true for blanks as well, so it is the blank text that leaves the
    // code alone.
    f->answerer.OnTextQuestion([&](const TShownDialog &d, QString &Value) {
        prompt = d.Text;
        Value = answer;
        return true;
    });
    auto c = show(new TChargesF);
    QVERIFY(c->X->Locate("CODE", 90));
    c->EditerCODE();
    QCOMPARE(prompt, QStringLiteral("Modifier le code de la charge\rNouveau code de la charge"));
    QCOMPARE(f->value("SELECT REF FROM PRODUITS WHERE CODE=90").toString(), stored);
    auto fj = show(new TFormesF);
    QVERIFY(fj->X->Locate("CODE", 90));
    fj->EditerCODE();
    QCOMPARE(prompt, QStringLiteral("Modifier la réf. de la forme\rNouvelle réf."));
    QCOMPARE(f->value("SELECT REF FROM FJ WHERE CODE=90").toString(), stored);
}

void TestCharges::closingWithARefusedRowShowsIt()
{
    auto w = show(new TChargesF);
    w->X->Append();
    w->X->FieldByName("REF")->setAsString(QStringLiteral("SANS"));
    // The window is still read after close, so it must not delete itself on closing.
    w->close(); // no designation: refused
    QCOMPARE(f->refusals.size(), 1);
    // The refused row is given up, not left pending: the dataset is out of insert mode and the
    // table has no trace of it.
    QCOMPARE(w->X->State(), dsBrowse);
    QCOMPARE(f->count("SELECT COUNT(*) FROM PRODUITS WHERE REF='SANS'"), 0);
    // A whole row is stored on closing.
    auto again = show(new TChargesF);
    again->X->Append();
    again->X->FieldByName("REF")->setAsString(QStringLiteral("AVEC"));
    again->X->FieldByName("D")->setAsString(QStringLiteral("Manutention"));
    // No Post comes before this: close alone has to store the pending row.
    again->close();
    QCOMPARE(f->count("SELECT COUNT(*) FROM PRODUITS WHERE REF='AVEC' AND NATURE=10"), 1);
}

void TestCharges::legalForms()
{
    auto w = show(new TFormesF);
    bool go = true;
    // As with the charges, command 4 opens the new row, and closing the window stores it without a
    // Post.
    w->NavigatorExecute(w->Navigator, 4, go);
    w->X->FieldByName("REF")->setAsString(QStringLiteral("SARL"));
    w->X->FieldByName("LIBELLE")->setAsString(QStringLiteral("Société à responsabilité limitée"));
    w->close();
    QCOMPARE(f->value("SELECT LIBELLE FROM FJ WHERE REF='SARL'").toString(),
             QStringLiteral("Société à responsabilité limitée"));
}

QTEST_MAIN(TestCharges)
#include "tst_charges.moc"
