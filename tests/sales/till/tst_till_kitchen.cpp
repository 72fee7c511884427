// The kitchens' printers kept on the workstation. (Slips printed by keys: operator.tst_till_windows.)

#include "TillFixture.h"

#include <QCheckBox>

class TstTillKitchen : public QObject
{
    Q_OBJECT

private slots:
    // The printer of each kitchen stays on the workstation; "Par défaut" stores no name.
    void printerMemory()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        {
            auto till = openTill(fx, 1);
            QVERIFY(till);
            till->Data->PostPrinter(501, QStringLiteral("Bar-Printer"));
        }
        TVACData data;
        QCOMPARE(data.LoadPrinter(501), QStringLiteral("Bar-Printer"));
        QCOMPARE(data.LoadPrinter(502), QString());
        QCOMPARE(Registry::readValue(TVACData::KitchenPrintersKey(), QStringLiteral("501")),
                 QStringLiteral("Bar-Printer"));
        data.PostPrinter(501, QString());
        QCOMPARE(Registry::readValue(TVACData::KitchenPrintersKey(), QStringLiteral("501")), QString());
    }
};

QTEST_MAIN(TstTillKitchen)
#include "tst_till_kitchen.moc"
