/*
 * Checks how numbered messages are read from a text catalogue and delivered, and tests the random
 * key and arithmetic helpers against fixed tables. The table-driven cases write catalogue bytes to
 * a temporary file and compare what NumberedMessageText returns for it. The raising and showing
 * cases set the global MessagesFile first, because those calls take only a number. The catalogues
 * written here share one path, so a later write replaces an earlier one, and MessagesFile keeps
 * its value from one test to the next.
 */
#include "core/datamodule/Globals.h"
#include "core/datamodule/SessionStatus.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "tests/support/DialogAnswerer.h"

#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

// Numbered messages read from the catalogue, random record keys and the guarded arithmetic.
class TestMessages : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Truncate drops the previous case's bytes, so a short catalogue is not followed by remains of
    // a longer one. The file is flushed and closed when f goes out of scope, before the caller
    // reads the returned path.
    QString write(const QByteArray &bytes)
    {
        const QString name = m_dir.filePath("Messages.fr");
        QFile f(name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return name;
    }

private slots:
    void catalogue_data();
    void catalogue();
    void raisedWithTheText();
    void missingCatalogue();
    void damagedCatalogue_data();
    void damagedCatalogue();
    void shownWithTheText();
    void shippedCatalogue();
    void randomKeys();
    void roundUpToMultiple_data();
    void roundUpToMultiple();
    void safeDivide_data();
    void safeDivide();
};

void TestMessages::catalogue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    const QByteArray three = "1=Un\n2=Deux\nligne a\nligne b\n3=Trois\nsuite\n";
    // Number 2 opens at "2=Deux", takes in the two unnumbered lines and ends at "3=Trois". Lines
    // are joined with a carriage return alone, whatever line end the file uses.
    QTest::newRow("continuation lines") << three << 2 << "Deux\rligne a\rligne b";
    QTest::newRow("stops at the next number") << three << 1 << "Un";
    QTest::newRow("last message") << three << 3 << "Trois\rsuite";
    QTest::newRow("missing number") << three << 4 << "";
    // An equals sign is not enough to open a message: "Total " is not a number, so the line
    // belongs to message 2.
    QTest::newRow("sentence with = continues")
        << QByteArray("2=Prix\nTotal = prix x quantité\n3=x") << 2 << "Prix\rTotal = prix x quantité";
    // Blanks are ignored around the number but kept in the text after the equals sign.
    QTest::newRow("blanks around the number") << QByteArray("  2  =  texte  \n") << 2 << "  texte  ";
    // Only a different number ends a message. The repeated "2=c" is therefore kept whole, number
    // included, and "3=d" closes the text.
    QTest::newRow("same number again continues") << QByteArray("2=a\nb\n2=c\n3=d") << 2 << "a\rb\r2=c";
    QTest::newRow("lines before the first message") << QByteArray("Catalogue\n2 lignes\n2=a") << 2 << "a";
    // Empty lines count: the empty first line, "suite" and the blank line join as "\rsuite\r".
    QTest::newRow("empty first line") << QByteArray("2=\nsuite\n\n3=x") << 2 << "\rsuite\r";
    QTest::newRow("CR LF and CR line ends") << QByteArray("1=a\r\nb\rc\r\n2=d") << 1 << "a\rb\rc";
    // The literal is split because a hex escape takes in any hex digit that follows: "\xBF1" would
    // be read as one escape.
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                         "1=Année\n2=x")
                                           << 1 << "Année";
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 byte-order mark")
        << QByteArray(utf16(QStringLiteral("1=Année\r\n2=Deux\r\n"))) << 2 << "Deux";
    // The limit applies to the first line only: 1200 x are cut to 1000, while the 1200 y of the
    // continuation line come through whole.
    QTest::newRow("first line cut at 1000 characters")
        << QByteArray("5=" + QByteArray(1200, 'x') + "\n" + QByteArray(1200, 'y')) << 5
        << QString(1000, u'x') + u'\r' + QString(1200, u'y');
}

void TestMessages::catalogue()
{
    QFETCH(QByteArray, file);
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(NumberedMessageText(write(file), number), text);
}

void TestMessages::raisedWithTheText()
{
    MessagesFile = write("1=Un\n2=Deux\nsuite\n");
    try {
        RaiseNumberedMessage(2);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QString("Deux\rsuite"));
    }
    try {
        // Number 9 is not in this readable catalogue, so the exception is still thrown but carries
        // an empty text.
        RaiseNumberedMessage(9);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QVERIFY(e.Message.isEmpty());
    }
}

void TestMessages::missingCatalogue()
{
    MessagesFile = m_dir.filePath("Absent.fr");
    // A message the program needs keeps its built-in text: the version refusal is never empty.
    try {
        RaiseNumberedMessage(2);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, BuiltInNumberedMessage(2));
    }
    // Any other is the file error, not an empty message.
    try {
        RaiseNumberedMessage(9);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QVERIFY(e.Message.contains("Absent.fr"));
    }
}

void TestMessages::damagedCatalogue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text"); // "builtin": the program's own text
    QTest::newRow("empty file") << QByteArray() << 3 << "builtin";
    // The length is given because the data starts with a zero byte, which would otherwise end it
    // at once. Eleven covers the ten bytes written plus the literal's closing zero.
    QTest::newRow("binary file") << QByteArray("\x00\x01\x02"
                                               "3=\x07\x00\xff\xfe\x10",
                                               11)
                                 << 3 << "builtin";
    QTest::newRow("without the version messages") << QByteArray("1=Un\n4=Quatre\n") << 2 << "builtin";
    // A text made only of blanks counts as absent for a message that has a built-in text.
    QTest::newRow("version message left blank") << QByteArray("2=  \n3=x\n") << 2 << "builtin";
    // A lone E9 byte followed by "c" is not valid UTF-8, yet the accent must still come out right.
    QTest::newRow("Windows code page (Latin-1)") << QByteArray("1=x\n3=Dossier d'une version plus r\xe9"
                                                               "cente\n")
                                                 << 3 << QStringLiteral("Dossier d'une version plus récente");
    QTest::newRow("other message absent stays empty") << QByteArray("1=Un\n") << 4 << "";
}

void TestMessages::damagedCatalogue()
{
    QFETCH(QByteArray, file);
    QFETCH(int, number);
    QFETCH(QString, text);
    // The marker is replaced at run time, so rewording the built-in text does not break the table.
    // The emptiness check stops two empty strings from passing as a match.
    if (text == QLatin1String("builtin")) {
        text = BuiltInNumberedMessage(number);
        QVERIFY(!text.isEmpty());
    }
    QCOMPARE(NumberedMessageText(write(file), number), text);
}

void TestMessages::shownWithTheText()
{
    MessagesFile = write("1=L'année\ndiffère\n2=x\n");
    // Told through the session's notices, which the main window shows: no dialog of its own.
    DialogAnswerer answerer;
    // The spy has to be connected before the calls, since it records only signals emitted after
    // its creation.
    QSignalSpy told(&TSessionStatus::instance(), &TSessionStatus::notice);
    ShowNumberedMessage(1);
    // Number 7 is absent, and a notice with an empty text is still sent.
    ShowNumberedMessage(7);
    QVERIFY2(answerer.Done(), qPrintable(answerer.Pending()));
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.at(0).first().toString(), QStringLiteral("L'année\rdiffère"));
    QCOMPARE(told.at(1).first().toString(), QString());
}

// The catalogue that stands beside the program holds the three messages of the sign-in.
void TestMessages::shippedCatalogue()
{
    const QString file = qEnvironmentVariable("VORNA_SOURCE_DIR") + "/resources/files/Messages.fr";
    if (!QFile::exists(file))
        QSKIP("source tree not known (VORNA_SOURCE_DIR)");
    const QString one = NumberedMessageText(file, 1);
    const QString two = NumberedMessageText(file, 2);
    const QString three = NumberedMessageText(file, 3);
    QVERIFY(one.contains("exercice"));
    QVERIFY(two.contains("Mettre à jour"));
    QVERIFY(three.contains("plus récente"));
    for (const QString &text : {one, two, three}) {
        // The reader keeps blanks after the equals sign and blank lines before the next number, so
        // such slips in the shipped file would reach the user.
        QVERIFY(!text.startsWith(u' '));
        QVERIFY(!text.endsWith(u'\r'));
    }
}

void TestMessages::randomKeys()
{
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 300000; ++i) {
        const int key = RandomKey();
        // The values -1, 0 and 1 must not be drawn as keys.
        if (key >= -1 && key <= 1)
            QFAIL(qPrintable(QString("RandomKey gave %1").arg(key)));
        if (key < -2147483646 || key > 2147483646)
            QFAIL(qPrintable(QString("RandomKey out of range: %1").arg(key)));
        // The flags gather over the whole loop, so one key of each sign is enough.
        negative |= key < 0;
        positive |= key > 0;
        const int pos = RandomPositiveKey();
        if (pos < 2 || pos > 2147483646)
            QFAIL(qPrintable(QString("RandomPositiveKey gave %1").arg(pos)));
    }
    QVERIFY(negative && positive);
}

void TestMessages::roundUpToMultiple_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("result");
    QTest::newRow("up to the multiple") << 6 << 13.0 << 18.0;
    QTest::newRow("already a multiple") << 6 << 12.0 << 12.0;
    QTest::newRow("fraction") << 6 << 0.5 << 6.0;
    QTest::newRow("zero step keeps decimals") << 0 << 12.75 << 12.75;
    // Rounding goes towards positive infinity: -13 / 6 is about -2.17, which becomes -2 and gives
    // -12.
    QTest::newRow("negative value") << 6 << -13.0 << -12.0;
    QTest::newRow("quotient beyond 32 bits") << 1000 << 5e12 + 1 << 5000000001000.0;
    // The quotient 1428571429 still fits in an int, but multiplied by 7 it gives 10000000003,
    // which does not.
    QTest::newRow("product beyond 32 bits") << 7 << 1e10 << 10000000003.0;
    QTest::newRow("largest step") << INT_MAX << 3.0 * INT_MAX - 1 << 3.0 * INT_MAX;
}

void TestMessages::roundUpToMultiple()
{
    QFETCH(int, step);
    QFETCH(double, value);
    QFETCH(double, result);
    QCOMPARE(RoundUpToMultiple(step, value), result);
}

void TestMessages::safeDivide_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("result");
    QTest::newRow("by zero") << 5.0 << 0.0 << 0.0;
    QTest::newRow("zero by zero") << 0.0 << 0.0 << 0.0;
    // Negative zero compares equal to zero, so it must give 0 as well and not an infinity.
    QTest::newRow("negative by zero") << -5.0 << -0.0 << 0.0;
    QTest::newRow("plain") << 1.0 << 4.0 << 0.25;
}

void TestMessages::safeDivide()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, result);
    QCOMPARE(SafeDivide(a, b), result);
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
