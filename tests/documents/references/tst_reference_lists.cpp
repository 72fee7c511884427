// The lists the documents name (price categories, other taxes, payment modes, write-off kinds),
// on a signed-in folder. Typed by keys through the main window: operator.tst_core_windows.

#include "tests/core/SignInFixture.h"

#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "documents/references/Register.h"
#include "documents/references/TMP_F.h"
#include "documents/references/TTarifsF.h"
#include "documents/references/TarifsData.h"

#include <QtTest>

#include <memory>

class TestReferenceLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerReferenceListsFeature(); }

    // Each list is offered under its caption and fits the tab of a 1366 x 768 screen.
    void everyListIsOfferedAndFits_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::newRow("write-off kinds") << "TCasseF"
                                         << "Autres types de sortie";
        QTest::newRow("price categories") << "TTarifsF"
                                          << "Catégories de prix";
        QTest::newRow("other taxes") << "TTaxesF"
                                     << "Autres taxes";
        QTest::newRow("payment modes") << "TMP_F"
                                       << "Modes de paiement";
    }
    void everyListIsOfferedAndFits()
    {
        QFETCH(QString, form);
        QFETCH(QString, caption);
        SignInFixture f;
        QVERIFY(f.folder.isValid());
        f.signInDirectly(1);
        QCOMPARE(FormRegistry::instance().caption(form), caption);
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(form, nullptr));
        QVERIFY(w);
        w->show();
        QApplication::processEvents();
        // The tab's share of the screen under the ribbon, its bar and the tab row.
        const QSize tab(1366, 768 - 210);
        const QSize min = w->minimumSizeHint().expandedTo(w->minimumSize());
        QVERIFY2(min.width() <= tab.width() && min.height() <= tab.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(min.width()).arg(min.height())));
    }

    void priceCategoriesThroughTheForm()
    {
        SignInFixture f;
        QVERIFY2(f.folder.isValid(), qPrintable(f.folder.errorString()));
        QVERIFY(
            f.folder.exec(QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (7, 'Gros', 2)")));
        f.signInDirectly(1);
        TTarifsF form;
        form.resize(900, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.X->RecordCount(), 2);
        QVERIFY(form.X->Locate(QStringLiteral("CODE"), 7));
        QCOMPARE(form.X->FieldByName(QStringLiteral("eNATURE"))->AsString(), QStringLiteral("Marge - PMP"));

        // A category typed and the default one kept, by keys: operator.tst_core_windows.

        QCOMPARE(TTarifsData::PricingModeText(6), QStringLiteral("Marge - Prix de revient théorique"));
        QCOMPARE(TTarifsData::PricingModeText(7), QString());
        QCOMPARE(TTarifsData::PricingModeText(QVariant()), QString());
    }

    void paymentModesThroughTheForm()
    {
        SignInFixture f;
        QVERIFY2(f.folder.isValid(), qPrintable(f.folder.errorString()));
        f.signInDirectly(1);
        TMP_F form;
        form.resize(900, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.X->FieldByName(QStringLiteral("eTimbre"))->AsString(), QStringLiteral("Assujeti"));
        QCOMPARE(form.X->FieldByName(QStringLiteral("eMode"))->AsString(), QStringLiteral("Comptant"));

        // A mode typed and ticked "A terme", by keys: operator.tst_core_windows.
    }
};

QTEST_MAIN(TestReferenceLists)
#include "tst_reference_lists.moc"
