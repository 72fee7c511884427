/*
 * Runs the numeric, text, file and focus routines of the core library under Qt Test and compares
 * their results with fixed expectations. Where a routine has many cases, a slot ending in _data
 * fills a table and the slot of the same name fetches one row at a time and makes the call. The
 * other tests go through their steps in order and put back process-wide state such as the current
 * directory, an environment variable or the default locale, because later tests share it. The
 * focus tests build a real window and wait until it is active before they ask who holds the focus.
 */
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/NumberKinds.h"
#include "core/datamodule/Routines.h"

#include "platform/Exceptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <climits>
#include <sys/stat.h>

// Rounding, amounts in words, texts and flags, and the focus and caret routines.
class TestRoutines : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots in declaration order and finds a table through the _data suffix,
    // so the two names of a pair must stay in step. A _data slot is not run as a test of its own.
    void roundHalfUp_data();
    void roundHalfUp();
    void amountInWords_data();
    void amountInWords();
    void columnNumberKind_data();
    void columnNumberKind();
    void moneyText_data();
    void moneyText();
    void flags();
    void zeroPad_data();
    void zeroPad();
    void zeroPadFloat();
    void capitalizeWords_data();
    void capitalizeWords();
    void deleteFilesByExt();
    void tempFolder();
    void textLines_data();
    void textLines();
    void textFiles_data();
    void textFiles();

    // From here on the tests need a windowing platform that can activate a window; the ones above
    // work on values, files and the environment.
    void caret_data();
    void caret();
    void moveFocus();
    void focusAndSelect();
    void findFocusedChild();
    void sqlQuoteAndPad();
};

// Ties go away from zero on both sides, so 0.125 gives 0.13 and -0.125 gives -0.13. The factor is
// the power of ten of the wanted decimals: 100 keeps two, 1000 three, 1 none.
void TestRoutines::roundHalfUp_data()
{
    QTest::addColumn<int>("factor");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("result");
    QTest::newRow("half up") << 100 << 0.125 << 0.13;
    QTest::newRow("negative half away from zero") << 100 << -0.125 << -0.13;
    // Neither 2.675 nor 1.005 is exact in binary. In double arithmetic 2.675 * 100 comes to
    // exactly 267.5 and goes up, while 1.005 * 100 stays just under 100.5 and goes down, so the
    // two rows must not be made alike.
    QTest::newRow("2.675") << 100 << 2.675 << 2.68;
    QTest::newRow("1.005 is just below the half") << 100 << 1.005 << 1.00;
    QTest::newRow("-1.005 likewise") << 100 << -1.005 << -1.00;
    QTest::newRow("2.345") << 100 << 2.345 << 2.35;
    QTest::newRow("-2.345") << 100 << -2.345 << -2.35;
    QTest::newRow("-2.349 is no longer truncated") << 100 << -2.349 << -2.35;
    QTest::newRow("-2.341") << 100 << -2.341 << -2.34;
    QTest::newRow("three decimals") << 1000 << 1.2345 << 1.235;
    QTest::newRow("whole") << 1 << -7.5 << -8.0;
    QTest::newRow("zero") << 100 << 0.0 << 0.0;
    // The scaled value is about 1.2e13, far beyond the range of an int, so an implementation that
    // passes through int would fail here.
    QTest::newRow("beyond 32 bits") << 100 << 123456789012.345 << 123456789012.35;
    // A factor of 0 means no rounding: the value comes back unchanged instead of being divided by
    // zero.
    QTest::newRow("no factor") << 0 << 3.14159 << 3.14159;
}

void TestRoutines::roundHalfUp()
{
    QFETCH(int, factor);
    QFETCH(double, value);
    QFETCH(double, result);
    // QCOMPARE compares doubles with a small relative tolerance, so a difference in the last bits
    // between the result and the literal does not fail a row.
    QCOMPARE(RoundHalfUp(factor, value), result);
}

void TestRoutines::amountInWords_data()
{
    // Amounts as a French invoice or cheque writes them: vingt et un, soixante et onze,
    // quatre-vingts, cents in the plural only at the end, mille invariable, euro(s), centime(s).
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("text");
    const QString e = QStringLiteral("€");
    // The French plural begins at two, so both zero and one keep the singular of the currency.
    QTest::newRow("0") << 0.0 << e << "zéro euro";
    QTest::newRow("1") << 1.0 << e << "un euro";
    QTest::newRow("2") << 2.0 << e << "deux euros";
    QTest::newRow("17") << 17.0 << e << "dix-sept euros";
    QTest::newRow("21") << 21.0 << e << "vingt et un euros";
    QTest::newRow("22") << 22.0 << e << "vingt-deux euros";
    QTest::newRow("61") << 61.0 << e << "soixante et un euros";
    QTest::newRow("71") << 71.0 << e << "soixante et onze euros";
    QTest::newRow("77") << 77.0 << e << "soixante-dix-sept euros";
    QTest::newRow("80") << 80.0 << e << "quatre-vingts euros";
    QTest::newRow("81") << 81.0 << e << "quatre-vingt-un euros";
    QTest::newRow("90") << 90.0 << e << "quatre-vingt-dix euros";
    QTest::newRow("91") << 91.0 << e << "quatre-vingt-onze euros";
    QTest::newRow("99") << 99.0 << e << "quatre-vingt-dix-neuf euros";
    QTest::newRow("100") << 100.0 << e << "cent euros";
    QTest::newRow("101") << 101.0 << e << "cent un euros";
    QTest::newRow("200") << 200.0 << e << "deux cents euros";
    QTest::newRow("201") << 201.0 << e << "deux cent un euros";
    QTest::newRow("280") << 280.0 << e << "deux cent quatre-vingts euros";
    QTest::newRow("1000") << 1000.0 << e << "mille euros";
    QTest::newRow("1001") << 1001.0 << e << "mille un euros";
    QTest::newRow("2000") << 2000.0 << e << "deux mille euros";
    // Before mille, quatre-vingts and cents lose their s (80000, 200000), but before millions they
    // keep it (200000000), since million is a noun and mille is a number word.
    QTest::newRow("80000") << 80000.0 << e << "quatre-vingt mille euros";
    QTest::newRow("200000") << 200000.0 << e << "deux cent mille euros";
    QTest::newRow("21000") << 21000.0 << e << "vingt et un mille euros";
    // The link "d'" appears when the amount ends on million or milliard. As soon as a smaller
    // group follows it goes: 1001000 is "un million mille euros".
    QTest::newRow("1000000") << 1000000.0 << e << "un million d'euros";
    QTest::newRow("2000000") << 2000000.0 << e << "deux millions d'euros";
    QTest::newRow("200000000") << 200000000.0 << e << "deux cents millions d'euros";
    QTest::newRow("1001000") << 1001000.0 << e << "un million mille euros";
    QTest::newRow("2 500 000") << 2500000.0 << e << "deux millions cinq cent mille euros";
    QTest::newRow("3 milliards") << 3e9 << e << "trois milliards d'euros";
    QTest::newRow("111,20") << 111.20 << e << "cent onze euros et vingt centimes";
    QTest::newRow("1,01") << 1.01 << e << "un euro et un centime";
    // With no whole euros but some cents, the euro part is left out altogether; 0.0 has neither
    // and still reads "zéro euro".
    QTest::newRow("0,80") << 0.80 << e << "quatre-vingts centimes";
    // The sign is written as a prefix and the words are those of the absolute value.
    QTest::newRow("-3,5") << -3.5 << e << "(-) trois euros et cinquante centimes";
    // Rounding to cents comes before the split into euros and cents, so 12.999 becomes 13.00 and
    // carries into the euros instead of giving a hundred centimes.
    QTest::newRow("12,999") << 12.999 << e << "treize euros";
    QTest::newRow("0,995") << 0.995 << e << "un euro";
    // Half a cent goes to the even neighbour, here 0, whereas RoundHalfUp would take it up to
    // 0.01. The row above agrees with both rules, because 99.5 cents goes to 100 either way.
    QTest::newRow("0,005 rounds to even") << 0.005 << e << "zéro euro";
    // A currency other than the euro sign is written as given, with no plural s and no "d'", but
    // its hundredths are still called centimes.
    QTest::newRow("other currency") << 21.5 << "DA"
                                    << "vingt et un DA et cinquante centimes";
    // The value is 10^18 less 1024, which a double holds exactly, so the last groups are
    // predictable: 998 mille 976.
    QTest::newRow("largest") << 999999999999998976.0 << e
                             << "neuf cent quatre-vingt-dix-neuf billiards neuf cent quatre-vingt-dix-neuf "
                                "billions neuf cent quatre-vingt-dix-neuf milliards neuf cent "
                                "quatre-vingt-dix-neuf millions neuf cent quatre-vingt-dix-huit mille neuf "
                                "cent soixante-seize euros";
    // No double equals this literal; the nearest one is 10^18, which is already past the limit.
    // Too large an amount gives a fixed text in place of words, and for -1e19 that text carries no
    // minus prefix.
    QTest::newRow("999999999999999999") << 999999999999999999.0 << e << "Dépasse les 1000 quadrillion";
    QTest::newRow("-1e19") << -1e19 << e << "Dépasse les 1000 quadrillion";
}

void TestRoutines::amountInWords()
{
    QFETCH(double, value);
    QFETCH(QString, currency);
    QFETCH(QString, text);
    QCOMPARE(AmountInWords(value, currency), text);
}

// The column shown is the value after rounding to two decimals, kept apart so that the test can
// format it without repeating the rounding under test: 1234567.891 is expected as 1234567.89.
void TestRoutines::moneyText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("shown");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale fr(QLocale::French, QLocale::France);
    const QLocale ch(QLocale::German, QLocale::Switzerland);
    QTest::newRow("symbol first") << us << 1234.5 << 1234.5;
    QTest::newRow("symbol first, negative") << us << -1234.5 << -1234.5;
    QTest::newRow("symbol last") << fr << 1234567.891 << 1234567.89;
    QTest::newRow("symbol last, negative") << fr << -0.5 << -0.5;
    QTest::newRow("symbol and blank first") << ch << 98765.43 << 98765.43;
    QTest::newRow("half cent") << us << 0.125 << 0.13;
    QTest::newRow("2.675") << us << 2.675 << 2.68;
}

void TestRoutines::moneyText()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(double, shown);
    // The digits are formatted without their sign, because each locale places the sign and the
    // symbol in its own way. The same locale supplies the grouping and the decimal mark, so the
    // text can be searched for them.
    const QString digits = locale.toString(std::fabs(shown), 'f', 2);
    const QString symbol = locale.currencySymbol();
    const QString withSymbol = MoneyText(value, locale, symbol);
    // The two checks ask that symbol and digits are both there, not where they stand, which leaves
    // the placement to the locale.
    QVERIFY2(withSymbol.contains(symbol), qPrintable(withSymbol));
    QVERIFY2(withSymbol.contains(digits), qPrintable(withSymbol));
    // The regional format of Qt 6.4 writes negative amounts in parentheses.
    QCOMPARE(MoneyTextNoSymbol(value, locale, symbol), shown < 0 ? "(" + digits + ")" : digits);
    // The company's own currency text takes the place of the locale's.
    const QString company = MoneyText(value, locale, "DA");
    QVERIFY2(company.contains("DA") && !company.contains(symbol), qPrintable(company));
    QCOMPARE(MoneyTextNoSymbol(value, locale, "DA"), shown < 0 ? "(" + digits + ")" : digits);
}

void TestRoutines::flags()
{
    // All 32 bits of -1 are set in two's complement, so this covers each element of the array, the
    // sign bit included.
    TFlagArray bits = IntToBits(-1);
    QVERIFY(std::all_of(bits.begin(), bits.end(), [](bool b) { return b; }));
    QCOMPARE(BitsToInt(bits), -1);

    IntToBits(0, bits);
    QVERIFY(std::none_of(bits.begin(), bits.end(), [](bool b) { return b; }));

    // INT_MIN is the sign bit alone: element 31 is set and the count proves that no other is.
    bits = IntToBits(INT_MIN);
    QVERIFY(bits[31]);
    QCOMPARE(std::count(bits.begin(), bits.end(), true), 1);

    // Element 0 is the lowest bit: 5 is 4 + 1, so elements 2 and 0 are set and element 1 is not.
    bits = IntToBits(5);
    QVERIFY(bits[0] && !bits[1] && bits[2] && !bits[31]);

    // IntToBits clears what a previous word left in the array.
    bits.fill(true);
    IntToBits(2, bits);
    QCOMPARE(std::count(bits.begin(), bits.end(), true), 1);

    // The round trip must give back the same int, with values on both sides of zero and at both
    // ends of the range.
    for (int v : {1, 0x40000000, INT_MAX, INT_MIN, -2, 123456789, -987654321})
        QCOMPARE(BitsToInt(IntToBits(v)), v);
}

// The width is a minimum and counts the sign: -5 in width 3 leaves two places for digits and gives
// "-05". A longer number is written whole, since cutting it would change its value.
void TestRoutines::zeroPad_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::newRow("filled") << 7 << 4 << "0007";
    QTest::newRow("never shortened") << 12345 << 4 << "12345";
    QTest::newRow("sign before the zeros") << -5 << 3 << "-05";
    QTest::newRow("sign counts in the width") << -5 << 2 << "-5";
    QTest::newRow("negative too long") << -123 << 2 << "-123";
    QTest::newRow("zero") << 0 << 3 << "000";
    // INT_MIN has no positive counterpart in int, so padding it by negating first would overflow.
    // The sign, one zero and ten digits make up the 12 places.
    QTest::newRow("smallest") << INT_MIN << 12 << "-02147483648";
}

void TestRoutines::zeroPad()
{
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(QString, text);
    QCOMPARE(ZeroPadInt(value, width), text);
}

void TestRoutines::zeroPadFloat()
{
    // A default-constructed QLocale copies the current default, which is what lets the end of the
    // float checks restore it.
    const QLocale saved;
    // The decimal mark comes from the default locale, so it is set to French to make the comma
    // independent of the machine. The comma counts in the width: "0001,5" has six characters.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QCOMPARE(ZeroPadFloat(6, 1.5), QString("0001,5"));
    QCOMPARE(ZeroPadFloat(6, -1.5), QString("-001,5"));
    QCOMPARE(ZeroPadFloat(3, 1234.5), QString("1234,5"));
    // A whole value is written without a decimal mark, so all four places go to digits.
    QCOMPARE(ZeroPadFloat(4, 12), QString("0012"));
    QLocale::setDefault(saved);
    QCOMPARE(ZeroPadText("12", 5), QString("00012"));
    QCOMPARE(ZeroPadText("abcdef", 3), QString("abcdef"));
    QCOMPARE(ZeroPadText("", 2), QString("00"));
}

// Outer blanks are trimmed and inner ones kept, even doubled. The first letter of a word is raised
// when it is plain ASCII and the rest is lowered; "é" stays as it is, and an apostrophe does not
// begin a new word.
void TestRoutines::capitalizeWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("blanks and case") << "  jean  PAUL "
                                     << "Jean  Paul";
    QTest::newRow("accented first letter stays") << "élise DUPONT"
                                                 << "élise Dupont";
    QTest::newRow("after an apostrophe") << "O'NEIL"
                                         << "O'neil";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRoutines::capitalizeWords()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(CapitalizeWords(text), result);
}

void TestRoutines::deleteFilesByExt()
{
    QTemporaryDir dir;
    // Three names match "tmp": the match ignores case and takes in the hidden ".c.tmp".
    // "e.tmp.txt" stays because the last extension is the one that counts.
    const QStringList names{"a.tmp", "b.TMP", ".c.tmp", "d.txt", "e.tmp.txt"};
    for (const QString &name : names) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A folder whose name matches must survive, since the routine removes files and not
    // directories.
    QVERIFY(QDir(dir.path()).mkdir("f.tmp"));

    // An empty folder name deletes nothing, not even in the current directory.
    const QString saved = QDir::currentPath();
    // The test folder becomes the current directory so that an empty name mistaken for "here"
    // would visibly remove a.tmp. The old directory is put back before the temporary folder is
    // deleted.
    QDir::setCurrent(dir.path());
    QCOMPARE(DeleteFilesByExt(QString(), "tmp"), 0);
    QDir::setCurrent(saved);
    QVERIFY(QFile::exists(dir.filePath("a.tmp")));

    QCOMPARE(DeleteFilesByExt(dir.path(), "tmp"), 3); // folder without a trailing "/"
    // Hidden entries are listed too; without that flag a leftover ".c.tmp" would go unnoticed.
    const QStringList left =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(left, (QStringList{"d.txt", "e.tmp.txt", "f.tmp"}));
    QCOMPARE(DeleteFilesByExt(dir.path() + "/", "txt"), 2);
}

void TestRoutines::tempFolder()
{
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing, so the test can restore either state.
    const QByteArray saved = qgetenv("TEMP");
    qputenv("TEMP", "/var/tmp/vorna/");
    QCOMPARE(TempFolder(), QString("/var/tmp/vorna/"));
    // The result ends in exactly one slash whether or not TEMP has one, so callers can append a
    // file name directly.
    qputenv("TEMP", "/var/tmp/vorna");
    QCOMPARE(TempFolder(), QString("/var/tmp/vorna/"));
    qunsetenv("TEMP");
    QCOMPARE(TempFolder(), QDir::tempPath() + "/");
    // If TEMP was not set before, the qunsetenv above has already restored that state.
    if (!saved.isNull())
        qputenv("TEMP", saved);
}

// "\r\n" counts as one break, and a lone "\r" or "\n" as one each. A break ends a line and does
// not open another, so "a\n" is one line, "b\r\n\r\n" is "b" and one empty line, and an empty text
// has no lines at all.
void TestRoutines::textLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("mixed ends") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("final break") << "a\n" << QStringList{"a"};
    QTest::newRow("empty lines kept") << "a\n\n\nb\r\n\r\n" << QStringList{"a", "", "", "b", ""};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestRoutines::textLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitTextLines(text), lines);
}

// A query list, a query or a catalogue beside the program, whatever wrote it: the mark says
// the encoding; a FIFO or a folder in its place is refused at once, in French.
void TestRoutines::textFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind"); // file, fifo, folder
    QTest::addColumn<QString>("text"); // or the start of the refusal
    // The accented letters take two bytes in UTF-8, so a wrong guess at the encoding shows, and
    // the "\r\n" must come back untouched.
    const QString t = QStringLiteral("SELECT * FROM CLIENTS\r\nWHERE RSOUNOM = 'Été'\r\n");
    QTest::newRow("UTF-8") << t.toUtf8() << "file" << t;
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + t.toUtf8() << "file" << t;
    // The encoder writes a byte order mark only when asked through WriteBom; without it the reader
    // would have nothing to tell UTF-16 by.
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 LE with its mark") << QByteArray(le(t)) << "file" << t;
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 BE with its mark") << QByteArray(be(t)) << "file" << t;
    QTest::newRow("FIFO") << QByteArray() << "fifo"
                          << "n'est pas un fichier ordinaire";
    QTest::newRow("folder") << QByteArray() << "folder"
                            << "n'est pas un fichier ordinaire";
}

void TestRoutines::textFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Liste.qr"));
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading blocks until a writer appears, and none does here, so the
        // kind of the entry has to be checked before it is opened or the test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(name));
    } else {
        // The QFile lives in this block so that it is flushed and closed before ReadTextFile opens
        // the same name.
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    if (kind == QLatin1String("file")) {
        QCOMPARE(ReadTextFile(name), text);
        return;
    }
    try {
        ReadTextFile(name);
        // Reached only if the read returned normally, which for a FIFO or a folder is itself the
        // failure.
        QFAIL("read");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.contains(text), qPrintable(e.Message));
    }
}

// ---- Focus and caret ---------------------------------------------------------------

namespace
{

// Two edits side by side, and a panel holding a spin box and a memo, so that a whole container can
// be disabled. Members are built in declaration order, so w must precede its children and panel
// its own. The children belong to their parent widget and are deleted with w.
struct Window {
    QWidget w;
    QLineEdit *first = new QLineEdit(&w);
    QLineEdit *second = new QLineEdit(&w);
    QWidget *panel = new QWidget(&w);
    QSpinBox *spin = new QSpinBox(panel);
    QPlainTextEdit *memo = new QPlainTextEdit(panel);
    Window()
    {
        auto *layout = new QVBoxLayout(&w);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(panel);
        auto *inner = new QVBoxLayout(panel);
        inner->addWidget(spin);
        inner->addWidget(memo);
        w.show();
        // Qt gives the keyboard focus only within the active window, and activation may arrive
        // later through the event loop, hence the wait at the start of each test that uses this.
        w.activateWindow();
    }
};

} // namespace

// Without focus both answers are false wherever the caret is. One character selected from position
// 0 still counts as the start, two do not; at the other end even one selected character rules out
// the end. In an empty text the caret is at both ends.
void TestRoutines::caret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength"); // 0: the caret at selStart
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<bool>("atEnd");
    QTest::newRow("no focus") << "abc" << false << 0 << 0 << false << false;
    QTest::newRow("no focus, at end") << "abc" << false << 3 << 0 << false << false;
    QTest::newRow("caret at 0") << "abc" << true << 0 << 0 << true << false;
    QTest::newRow("one character selected") << "abc" << true << 0 << 1 << true << false;
    QTest::newRow("two characters selected") << "abc" << true << 0 << 2 << false << false;
    QTest::newRow("caret inside") << "abc" << true << 1 << 0 << false << false;
    QTest::newRow("caret at end") << "abc" << true << 3 << 0 << false << true;
    QTest::newRow("last character selected") << "abc" << true << 2 << 1 << false << false;
    QTest::newRow("empty") << "" << true << 0 << 0 << true << true;
}

void TestRoutines::caret()
{
    QFETCH(QString, text);
    QFETCH(bool, focused);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(bool, atStart);
    QFETCH(bool, atEnd);

    Window win;
    QVERIFY(QTest::qWaitForWindowActive(&win.w));
    QLineEdit *edit = win.first;
    edit->setText(text);
    (focused ? edit : win.second)->setFocus();
    if (selLength > 0)
        edit->setSelection(selStart, selLength);
    else
        edit->setCursorPosition(selStart);
    QCOMPARE(CaretAtStart(edit), atStart);
    QCOMPARE(CaretAtEnd(edit), atEnd);

    // A memo answers the same way.
    win.memo->setPlainText(text);
    (focused ? static_cast<QWidget *>(win.memo) : win.second)->setFocus();
    QTextCursor cursor = win.memo->textCursor();
    cursor.setPosition(selStart);
    // KeepAnchor leaves the anchor at selStart while the position moves on, which makes the
    // selection. The cursor is a copy, so it has no effect until setTextCursor hands it back.
    if (selLength > 0)
        cursor.setPosition(selStart + selLength, QTextCursor::KeepAnchor);
    win.memo->setTextCursor(cursor);
    QCOMPARE(CaretAtStart(win.memo), atStart);
    QCOMPARE(CaretAtEnd(win.memo), atEnd);
}

// The key is passed by reference: a successful move sets it to 0, so the keystroke is used up, and
// a refused move leaves it for whoever handles it next. A disabled target and a hidden one are
// tried before the one that succeeds.
void TestRoutines::moveFocus()
{
    Window win;
    QVERIFY(QTest::qWaitForWindowActive(&win.w));
    win.first->setFocus();

    int key = Qt::Key_Right;
    win.second->setEnabled(false);
    QVERIFY(!MoveFocus(win.second, key));
    QCOMPARE(key, int(Qt::Key_Right));
    QVERIFY(win.first->hasFocus());

    win.second->setEnabled(true);
    win.second->hide();
    QVERIFY(!MoveFocus(win.second, key));
    QCOMPARE(key, int(Qt::Key_Right));

    win.second->show();
    QVERIFY(MoveFocus(win.second, key));
    QCOMPARE(key, 0);
    QVERIFY(win.second->hasFocus());

    // The character version follows the same rule with QChar(0) as the used-up value.
    QChar c = u'x';
    QVERIFY(MoveFocusChar(win.spin, c));
    QCOMPARE(c, QChar(0));
    QVERIFY(win.spin->hasFocus());

    // A control inside a disabled container cannot take the focus either.
    win.panel->setEnabled(false);
    c = u'y';
    QVERIFY(!MoveFocusChar(win.memo, c));
    QCOMPARE(c, QChar(u'y'));
}

// A hidden control or a null pointer is refused with false. On success the control has the focus
// and its whole text is selected, so typing replaces it.
void TestRoutines::focusAndSelect()
{
    Window win;
    QVERIFY(QTest::qWaitForWindowActive(&win.w));
    win.second->setText("12,50");
    win.second->hide();
    QVERIFY(!FocusAndSelect(win.second));
    QVERIFY(!FocusAndSelect(nullptr));

    win.second->show();
    QVERIFY(FocusAndSelect(win.second));
    QVERIFY(win.second->hasFocus());
    QCOMPARE(win.second->selectedText(), QString("12,50"));

    win.spin->setValue(42);
    QVERIFY(FocusAndSelect(win.spin));
    QVERIFY(win.spin->hasFocus());
    // The same rule as for two selected characters in the caret table, applied to a spin box,
    // where the caret belongs to its inner edit.
    QVERIFY(CaretAtStart(win.spin) == false); // "42" selected whole: two characters
}

// The search goes down through nested containers, so the memo is found from the window as well as
// from its panel. Focus outside the given container, or a null container, gives null.
void TestRoutines::findFocusedChild()
{
    Window win;
    QVERIFY(QTest::qWaitForWindowActive(&win.w));
    win.memo->setFocus();
    QCOMPARE(FindFocusedChild(&win.w), static_cast<QWidget *>(win.memo));
    QCOMPARE(FindFocusedChild(win.panel), static_cast<QWidget *>(win.memo));
    win.first->setFocus();
    QCOMPARE(FindFocusedChild(win.panel), nullptr);
    QCOMPARE(FindFocusedChild(&win.w), static_cast<QWidget *>(win.first));
    QCOMPARE(FindFocusedChild(nullptr), nullptr);
}

// Each quote in the text is doubled and a pair is put around it: two quotes become four, plus two
// outside, makes six. Padding fills up to 20 characters, 5 + 15 for "Total", and leaves longer
// text uncut.
void TestRoutines::sqlQuoteAndPad()
{
    QCOMPARE(SqlQuote("O'Neil"), QString("'O''Neil'"));
    QCOMPARE(SqlQuote(""), QString("''"));
    QCOMPARE(SqlQuote("''"), QString("''''''"));
    QCOMPARE(PadRight20("Total"), QString("Total") + QString(15, u' '));
    const QString longer(25, u'x');
    QCOMPARE(PadRight20(longer), longer);
}

// What each number of the company's tables stands for, whatever window shows it: the same
// name is a rate on a line and a total on a document's header.
void TestRoutines::columnNumberKind_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("headerLike");
    QTest::addColumn<bool>("discountKind");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("flag");
    // The same TVA is a percentage when headerLike is false and an amount when it is true,
    // whatever the table; the next rows show that even an empty table name does not change this.
    QTest::newRow("line VAT rate") << "DETAILBL"
                                   << "TVA" << false << true << int(nkPercent) << "";
    QTest::newRow("note's VAT total") << "BL"
                                      << "TVA" << true << true << int(nkAmount) << "";
    QTest::newRow("total of an expression") << ""
                                            << "TVA" << true << false << int(nkAmount) << "";
    QTest::newRow("product's VAT rate") << "PRODUITS"
                                        << "TVA" << false << true << int(nkPercent) << "";
    QTest::newRow("charge's VAT rate") << "CHARGESBE"
                                       << "TVA" << false << false << int(nkPercent) << "";
    QTest::newRow("charge's amount") << "CHARGESBE"
                                     << "HT" << false << false << int(nkAmount) << "";
    QTest::newRow("mission's VAT rate") << "MISSIONS"
                                        << "TTVA" << false << false << int(nkPercent) << "";
    // The one row that expects a flag: a REMISE that is not header-like and has discountKind set
    // names the column TREMISE beside its percentage. Without discountKind, or on a header, the
    // flag stays empty.
    QTest::newRow("line discount") << "DETAILBL"
                                   << "REMISE" << false << true << int(nkPercent) << "TREMISE";
    QTest::newRow("tier discount") << "REMISES"
                                   << "REMISE" << false << false << int(nkPercent) << "";
    QTest::newRow("note's discount") << "BL"
                                     << "REMISE" << true << true << int(nkAmount) << "";
    // With no table given, HT and TTC outside a header are prices; the same HT in CHARGESBE is an
    // amount, so the table name decides here.
    QTest::newRow("tariff price") << ""
                                  << "HT" << false << false << int(nkPrice) << "";
    QTest::newRow("tariff price with tax") << ""
                                           << "TTC" << false << false << int(nkPrice) << "";
    QTest::newRow("invoice total") << "FACTURE"
                                   << "TTC" << true << false << int(nkAmount) << "";
    QTest::newRow("list total") << ""
                                << "TOTALTTC" << false << false << int(nkAmount) << "";
    QTest::newRow("unit price") << "DETAILBL"
                                << "PUHT" << false << true << int(nkPrice) << "";
    QTest::newRow("average cost") << "PRODUITS"
                                  << "CMUP" << false << true << int(nkPrice) << "";
    QTest::newRow("line amount") << ""
                                 << "MHT" << false << true << int(nkAmount) << "";
    QTest::newRow("quantity") << "DETAILBL"
                              << "QTE" << false << true << int(nkQuantity) << "";
    QTest::newRow("stock") << "PRODUITS"
                           << "STOCK" << false << true << int(nkQuantity) << "";
    QTest::newRow("balance") << "CLIENTS"
                             << "SOLDE" << false << false << int(nkAmount) << "";
    QTest::newRow("payment") << "REGLEMENT_C"
                             << "RECU" << false << false << int(nkAmount) << "";
    QTest::newRow("margin rate") << "CLIENTS"
                                 << "MARGE" << false << false << int(nkPercent) << "";
    // Both multipliers count as quantities, although one of them applies to a price.
    QTest::newRow("price multiplier") << "DETAILSBCF"
                                      << "MPRIX" << false << true << int(nkQuantity) << "";
    QTest::newRow("quantity multiplier") << "DETAILBL"
                                         << "MQX" << false << true << int(nkQuantity) << "";
    // A column that holds no number gets nkNone.
    QTest::newRow("code") << "DETAILBL"
                          << "PRODUIT" << false << true << int(nkNone) << "";
}

void TestRoutines::columnNumberKind()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, headerLike);
    QFETCH(bool, discountKind);
    QFETCH(int, kind);
    QFETCH(QString, flag);
    // Starts empty for each row, so an expected empty flag means that the call wrote nothing into
    // it.
    QString amountFlag;
    QCOMPARE(int(ColumnNumberKind(table, column, headerLike, discountKind, amountFlag)), kind);
    QCOMPARE(amountFlag, flag);
}

// With Qt Widgets in use this main creates a QApplication, which the focus tests need for their
// windows. The moc file is included below because the Q_OBJECT class is declared in a .cpp and not
// in a header.
QTEST_MAIN(TestRoutines)
#include "tst_routines.moc"
