// Barcodes drawn by the report engine: check digits, symbol choice and bar patterns.

#include "platform/report/ReportBarcode.h"

#include <QtTest>

class TestReportBarcode : public QObject
{
    Q_OBJECT

private slots:
    void eanCheckDigit_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("check");
        QTest::newRow("EAN-13 a") << "400638133393" << 1;
        QTest::newRow("EAN-13 b") << "590123412345" << 7;
        QTest::newRow("EAN-13 check 0") << "000000000000" << 0;
        QTest::newRow("EAN-13 c") << "978020137962" << 4;
        QTest::newRow("EAN-8") << "9638507" << 4;
        QTest::newRow("EAN-8 b") << "5512345" << 7;
        QTest::newRow("not digits") << "12A45" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void eanCheckDigit()
    {
        QFETCH(QString, digits);
        QFETCH(int, check);
        QCOMPARE(ReportBarcode::eanCheckDigit(digits), check);
    }

    // The kind a template's barcode takes from its text, as the report function TBC decides.
    void detectType_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("type");
        QTest::newRow("EAN-13 with its check digit") << "4006381333931" << int(ReportBarcodeType::Ean13);
        QTest::newRow("13 digits, wrong check digit") << "4006381333932" << int(ReportBarcodeType::Code128);
        QTest::newRow("EAN-8") << "96385074" << int(ReportBarcodeType::Ean8);
        QTest::newRow("8 digits, wrong check digit") << "96385075" << int(ReportBarcodeType::Code128);
        QTest::newRow("5 digits") << "12345" << int(ReportBarcodeType::Code128);
        QTest::newRow("12 digits") << "400638133393" << int(ReportBarcodeType::Code128);
        QTest::newRow("letters") << "ABC1234567890" << int(ReportBarcodeType::Code128);
    }
    void detectType()
    {
        QFETCH(QString, code);
        QFETCH(int, type);
        QCOMPARE(int(ReportBarcode::detectType(code)), type);
    }

    void eanPatterns_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("modules");
        // EAN-8 96385074: guard, 9 6 3 8 in L, centre, 5 0 7 4 in R, guard.
        const QString ean8 = QStringLiteral("101"
                                            "0001011"
                                            "0101111"
                                            "0111101"
                                            "0110111"
                                            "01010"
                                            "1001110"
                                            "1110010"
                                            "1000100"
                                            "1011100"
                                            "101");
        QTest::newRow("EAN-8 with check") << int(ReportBarcodeType::Ean8) << "96385074"
                                          << "96385074" << ean8;
        QTest::newRow("EAN-8 check added") << int(ReportBarcodeType::Ean8) << "9638507"
                                           << "96385074" << ean8;
        // EAN-13 5901234123457: first digit 5 sets the parity L G G L L G of 9 0 1 2 3 4.
        const QString ean13 = QStringLiteral("101"
                                             "0001011" // 9 L
                                             "0100111" // 0 G
                                             "0110011" // 1 G
                                             "0010011" // 2 L
                                             "0111101" // 3 L
                                             "0011101" // 4 G
                                             "01010"
                                             "1100110" // 1 R
                                             "1101100" // 2 R
                                             "1000010" // 3 R
                                             "1011100" // 4 R
                                             "1001110" // 5 R
                                             "1000100" // 7 R
                                             "101");
        QTest::newRow("EAN-13") << int(ReportBarcodeType::Ean13) << "5901234123457"
                                << "5901234123457" << ean13;
        QTest::newRow("EAN-13 check added") << int(ReportBarcodeType::Ean13) << "590123412345"
                                            << "5901234123457" << ean13;
        // First digit 0: all six left digits in L.
        QTest::newRow("EAN-13 first digit 0")
            << int(ReportBarcodeType::Ean13) << "0000000000000"
            << "0000000000000"
            << QStringLiteral("101") + QString("0001101").repeated(6) + QStringLiteral("01010") +
                   QString("1110010").repeated(6) + QStringLiteral("101");
    }
    void eanPatterns()
    {
        QFETCH(int, type);
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, modules);
        const ReportBarcodeSymbol s = ReportBarcode::encode(ReportBarcodeType(type), input);
        QVERIFY2(s.valid, qPrintable(s.error));
        QCOMPARE(s.text, text);
        QCOMPARE(s.modules, modules);
        QCOMPARE(s.modules.size(), type == int(ReportBarcodeType::Ean13) ? 95 : 67);
    }

    void eanRefusals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong check digit")
            << int(ReportBarcodeType::Ean13) << "4006381333932"
            << "Code-barres EAN-13 invalide : la clé de « 4006381333932 » devrait être 1.";
        QTest::newRow("too short") << int(ReportBarcodeType::Ean13) << "12345"
                                   << "Code-barres EAN-13 invalide : « 12345 » doit compter 12 chiffres.";
        QTest::newRow("letters") << int(ReportBarcodeType::Ean8) << "12A4567"
                                 << "Code-barres EAN-8 invalide : « 12A4567 » doit compter 7 chiffres.";
        QTest::newRow("Code 128 outside ASCII")
            << int(ReportBarcodeType::Code128) << "Crème"
            << "Code-barres Code 128 invalide : le caractère « è » ne peut pas être codé.";
        QTest::newRow("Code 128 empty") << int(ReportBarcodeType::Code128) << ""
                                        << "Code-barres Code 128 vide.";
    }
    void eanRefusals()
    {
        QFETCH(int, type);
        QFETCH(QString, input);
        QFETCH(QString, message);
        const ReportBarcodeSymbol s = ReportBarcode::encode(ReportBarcodeType(type), input);
        QVERIFY(!s.valid);
        QVERIFY(s.modules.isEmpty());
        QCOMPARE(s.error, message);
    }

    void code128Values_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QList<int>>("values"); // start ... check (stop left out)
        // Set B: value = character - 32; check = (start + sum of position x value) mod 103.
        // PJJ123C: 104 + 48 + 2*42 + 3*42 + 4*17 + 5*18 + 6*19 + 7*35 = 879; 879 mod 103 = 55.
        QTest::newRow("set B") << "PJJ123C" << QList<int>{104, 48, 42, 42, 17, 18, 19, 35, 55};
        // Digits only, even count: set C pairs. 105 + 12 + 2*34 + 3*56 = 353; mod 103 = 44.
        QTest::newRow("set C") << "123456" << QList<int>{105, 12, 34, 56, 44};
        // Odd count of leading digits: C for the pairs, then B (100) for the last one.
        // 105 + 12 + 2*34 + 3*100 + 4*21 = 569; mod 103 = 54.
        QTest::newRow("C then B") << "12345" << QList<int>{105, 12, 34, 100, 21, 54};
        // Letters then a long even run of digits: B, then C (99) for the digits.
        // 104 + 33 + 2*99 + 3*12 + 4*34 + 5*56 + 6*78 = 1255; mod 103 = 19.
        QTest::newRow("B then C") << "A12345678" << QList<int>{104, 33, 99, 12, 34, 56, 78, 19};
        // Three digits stay in B. 104 + 34 + 2*17 + 3*18 + 4*19 = 302; mod 103 = 96.
        QTest::newRow("short digit run") << "B123" << QList<int>{104, 34, 17, 18, 19, 96};
        // A single character: 104 + 33 = 137; mod 103 = 34.
        QTest::newRow("one character") << "A" << QList<int>{104, 33, 34};
    }
    void code128Values()
    {
        QFETCH(QString, input);
        QFETCH(QList<int>, values);
        const ReportBarcodeSymbol s = ReportBarcode::encode(ReportBarcodeType::Code128, input);
        QVERIFY2(s.valid, qPrintable(s.error));
        QCOMPARE(s.values, values);
        // Each symbol is 11 modules, the stop 13; bars first, and the symbol ends on a bar.
        QCOMPARE(s.modules.size(), values.size() * 11 + 13);
        QVERIFY(s.modules.startsWith(QLatin1Char('1')));
        QVERIFY(s.modules.endsWith(QStringLiteral("11")));
    }

    void code128Modules()
    {
        // "A" in set B: start B 211214, A (33) 111323, check 34 131123, stop 2331112.
        const ReportBarcodeSymbol s = ReportBarcode::encode(ReportBarcodeType::Code128, QStringLiteral("A"));
        QCOMPARE(s.modules, QStringLiteral("11010010000"
                                           "10100011000"
                                           "10001011000"
                                           "1100011101011"));
        // Every symbol of the table decodes to 11 modules starting with a bar and ending with
        // a space: checked through the symbols a long text uses.
        QString all;
        for (int c = 32; c < 127; ++c)
            all += QChar(c);
        const ReportBarcodeSymbol t = ReportBarcode::encode(ReportBarcodeType::Code128, all);
        QVERIFY(t.valid);
        for (int i = 0; i < t.values.size(); ++i) {
            const QString sym = t.modules.mid(i * 11, 11);
            QCOMPARE(sym.front(), QLatin1Char('1'));
            QCOMPARE(sym.back(), QLatin1Char('0'));
            QCOMPARE(sym.count(QLatin1Char('1')) % 2, 0); // bars take an even number of modules
        }
    }

    void autoTypeEncodes()
    {
        QCOMPARE(ReportBarcode::encode(ReportBarcodeType::Auto, QStringLiteral("4006381333931")).type,
                 ReportBarcodeType::Ean13);
        QCOMPARE(ReportBarcode::encode(ReportBarcodeType::Auto, QStringLiteral("96385074")).type,
                 ReportBarcodeType::Ean8);
        QCOMPARE(ReportBarcode::encode(ReportBarcodeType::Auto, QStringLiteral("4006381333932")).type,
                 ReportBarcodeType::Code128);
    }
};

QTEST_APPLESS_MAIN(TestReportBarcode)
#include "tst_report_barcode.moc"
