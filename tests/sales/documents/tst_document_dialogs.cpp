// The dialogs shared by the documents: the numbering prefix of a new document and the lots
// offered with their stock.

#include "DocumentFixture.h"
#include "core/session/OptionNames.h"

#include "platform/Exceptions.h"
#include "sales/documents/PFX_Select.h"
#include "sales/documents/SharedDialogs.h"
#include "tests/support/DialogAnswerer.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Runs both dialogs from tables of cases, each case on a fresh fixture. The prefix dialog is
// modal, so its answer is prepared before the call that opens it and given by DialogAnswerer while
// that call waits. The lots form is never run as a dialog: its inputs are set, its show handler is
// called directly, and then its grid and result fields are read. Module options are global to the
// program, so the prefix test sets them for each case and puts them back.
class TestDocumentDialogs : public QObject
{
    Q_OBJECT

private slots:
    void prefixChoice_data();
    void prefixChoice();
    void lotsWithTheirStock_data();
    void lotsWithTheirStock();
};

void TestDocumentDialogs::prefixChoice_data()
{
    QTest::addColumn<bool>("module");        // "document prefixes" module on
    QTest::addColumn<QList<int>>("allowed"); // the user's prefixes for delivery notes
    QTest::addColumn<QString>("answer");     // "ok", "ok:<index>", "clear", "cancel", "" (not shown)
    QTest::addColumn<int>("expected");       // -1: "Aucun préfixe n'est sélectionné."
    // With the module off the answer is 0 even though two prefixes are allowed, and nothing is
    // asked.
    QTest::newRow("module off") << false << QList<int>{1, 2} << QString() << 0;
    QTest::newRow("none allowed") << true << QList<int>{} << QString() << 0;
    QTest::newRow("one allowed") << true << QList<int>{2} << QString() << 2;
    // A plain OK keeps what the dialog preselects. Index 0 is the empty choice, so the labels
    // start at 1: Alger, prefix 2, then Oran, prefix 1. That is why "ok:2" in the next case gives
    // prefix 1.
    QTest::newRow("two, first by label") << true << QList<int>{1, 2} << QStringLiteral("ok") << 2;
    QTest::newRow("two, the other chosen") << true << QList<int>{1, 2} << QStringLiteral("ok:2") << 1;
    QTest::newRow("two, cancelled") << true << QList<int>{1, 2} << QStringLiteral("cancel") << -1;
    QTest::newRow("two, cleared") << true << QList<int>{1, 2} << QStringLiteral("clear") << -1;
}

void TestDocumentDialogs::prefixChoice()
{
    QFETCH(bool, module);
    QFETCH(QList<int>, allowed);
    QFETCH(QString, answer);
    QFETCH(int, expected);
    DocumentFixture f;
    QVERIFY(f.ok);
    // Labels sort as "Alger" (2) before "Oran" (1); another user's prefix is not offered.
    f.folder.exec(QStringLiteral("INSERT INTO PFX (CX, LIBELLE) VALUES (1, 'Oran')"));
    f.folder.exec(QStringLiteral("INSERT INTO PFX (CX, LIBELLE) VALUES (2, 'Alger')"));
    // This row belongs to user 2. If it were counted, the case "one allowed" would have two
    // prefixes and would open the dialog instead of returning 2 at once.
    f.folder.exec(QStringLiteral("INSERT INTO PREFIXES (UID, DOCUMENT, PFX) VALUES (2, 3, 1)"));
    for (int p : allowed)
        f.folder.exec(QStringLiteral("INSERT INTO PREFIXES (UID, DOCUMENT, PFX) VALUES (1, 3, %1)").arg(p));
    OptModules[Module::DocumentPrefixes] = module;
    bool shown = false;
    DialogAnswerer answerer;
    // A dialog is expected only where the case has an answer. The handler captures the test's
    // locals by reference, so they have to outlive the call to ChooseDocumentPrefix below.
    if (!answer.isEmpty())
        answerer.ExpectDialog(QStringLiteral("SelectPFXF"), [&](QDialog *form) {
            shown = true;
            auto *choice = form->findChild<QComboBox *>(QStringLiteral("ePFX"));
            if (answer == QLatin1String("clear"))
                choice->setCurrentIndex(0);
            else if (answer.startsWith(QLatin1String("ok:")))
                choice->setCurrentIndex(answer.mid(3).toInt());
            DialogAnswerer::Press(form, answer == QLatin1String("cancel") ? QStringLiteral("Annuler")
                                                                          : QStringLiteral("OK"));
        });
    // Stays -1 when ChooseDocumentPrefix throws, so an expected -1 means that the choice was
    // refused with the message checked in the handler.
    int result = -1;
    try {
        result = ChooseDocumentPrefix(3);
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("Aucun préfixe n'est sélectionné."));
    }
    // Put back before the checks that follow, because a failing check returns from the function at
    // once and would leave the module on for the next case.
    OptModules[Module::DocumentPrefixes] = false;
    QVERIFY2(answerer.Done(), qPrintable(answerer.Pending()));
    QCOMPARE(result, expected);
    // Checked both ways: a dialog that opens when there is nothing to choose is as wrong as one
    // that stays away.
    QCOMPARE(shown, !answer.isEmpty());
}

void TestDocumentDialogs::lotsWithTheirStock_data()
{
    QTest::addColumn<int>("tiers");
    QTest::addColumn<bool>("sale");
    QTest::addColumn<double>("mx");
    QTest::addColumn<QString>("expected"); // "numero:converted" of the lots offered
    // The main stock of a lot is its STOCK less its EXTERIEUR: 12 - 0 for lot A and 8 - 3 = 5 for
    // lot B.
    QTest::newRow("main stock") << 0 << false << 1.0 << QStringLiteral("L-A:12 L-B:5");
    QTest::newRow("main stock, sale natures only") << 0 << true << 1.0 << QStringLiteral("L-A:12");
    // The quantity is shown in units of the multiplier: 12 / 6 = 2. Lot B is absent because its
    // nature is not one for sale.
    QTest::newRow("multiplier 6") << 0 << true << 6.0 << QStringLiteral("L-A:2");
    QTest::newRow("held by a depot") << 50 << false << 1.0 << QStringLiteral("L-B:3");
    QTest::newRow("nothing held") << 51 << false << 1.0 << QString();
}

void TestDocumentDialogs::lotsWithTheirStock()
{
    QFETCH(int, tiers);
    QFETCH(bool, sale);
    QFETCH(double, mx);
    QFETCH(QString, expected);
    DocumentFixture f;
    QVERIFY(f.ok);
    // Lot A (nature 0): 12 in the main stock. Lot B (nature 1): 8, of which 3 held by depot 50.
    f.folder.exec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE, STOCK, EXTERIEUR) "
                                 "VALUES (21, 1, 'L-A', 0, 12, 0)"));
    f.folder.exec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE, STOCK, EXTERIEUR) "
                                 "VALUES (21, 2, 'L-B', 1, 8, 3)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO STOCKDOT (PRODUIT, LOT, TIERS, QTEINIT) VALUES (21, 2, 50, 3)"));
    // The five inputs are set before FormShow, which fills the grid from them.
    TLotsF form;
    form.iProduit = 21;
    form.iTiers = tiers;
    form.iVente = sale ? 1 : 0;
    form.MX = mx;
    form.FormShow();
    QStringList shown;
    // Column 0 holds the lot's number and column 5 the converted quantity; joined, they give a
    // text such as "L-A:12 L-B:5".
    for (int r = 0; r < form.GrilleLots->rowCount(); ++r)
        shown << form.GrilleLots->item(r, 0)->text() + QLatin1Char(':') + form.GrilleLots->item(r, 5)->text();
    QCOMPARE(shown.join(QLatin1Char(' ')), expected);
    QCOMPARE(form.Valider->isEnabled(), !expected.isEmpty());
    // After this call the quantity is that of the last lot listed, not the sum: for "L-A:12 L-B:5"
    // it is 5. With an empty grid no lot is chosen and eLot stays 0.
    form.Choose(true);
    if (!expected.isEmpty()) {
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(form.AllLot);
        QCOMPARE(form.QteLot,
                 expected.split(QLatin1Char(' ')).last().section(QLatin1Char(':'), 1).toDouble());
    } else {
        QCOMPARE(form.eLot, 0);
    }
}

QTEST_MAIN(TestDocumentDialogs)
#include "tst_document_dialogs.moc"
