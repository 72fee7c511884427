/*
 * Writes files into a temporary folder in a chosen encoding or shape, feeds them to the stock and
 * till windows through the Operator, StockSteps and TillSteps helpers, then checks the messages,
 * the database and the printed tickets. Each test slot is driven by rows from its "_data" slot:
 * the row's text goes through Encoded or a dataset, then usually MakeFile, then the window. Rows
 * share one signed-in session, one database and windows left open by earlier rows. So each row
 * clears the messages first and either resets the value it checks or measures it against one read
 * beforehand.
 */
#include "tests/operator/StockSteps.h"
#include "tests/operator/TillSteps.h"

#include "core/datamodule/Globals.h"
#include "platform/data/ClientDataSet.h"
#include "stock/documents/CRForm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The files an operator brings to the program, each through its window: a count file
// ("Saisie des inventaires", "Saisie automatique", "Récupérer"), a transfer file ("Cessions
// reçues", "Importer depuis un fichier") and a ticket template (the till's "Imprimer"). Each is
// read whatever program wrote its text (UTF-8 with or without its mark, UTF-16 with its mark);
// a file that is none, or with a line a typed line would not be, is refused in French, naming
// the line, and nothing of it is written (the folder read back).
class TestBroughtFiles : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots, then pairs each test with the slot of the
    // same name ending in "_data" and runs the test once per row. Renaming one of a pair without
    // the other breaks the link.
    void initTestCase();
    void countFiles_data();
    void countFiles();
    void transferFiles_data();
    void transferFiles();
    void ticketTemplates_data();
    void ticketTemplates();

private:
    // Deleted with its contents when the test object goes. Rows reuse the same file names in it,
    // so MakeFile removes the previous file first.
    QTemporaryDir m_dir;
};

namespace
{

// The coke, and the product counted and received below.
const QString Barcode = QStringLiteral("3760123450058");
// The product's CODE in PRODUITS. The tests also rely on Barcode leading to this same product,
// since a file names it by bar code and the result is read by this code.
constexpr int Counted = 5;

// The two UTF-8 names are matched whole; any other name is taken as UTF-16, with "BE" choosing
// big-endian and "BOM" adding the mark. "UTF-16 LE" thus gives little-endian bytes with no mark,
// and a misspelt name would silently give the same.
QByteArray Encoded(const QString &Text, const QString &Encoding)
{
    if (Encoding == QLatin1String("UTF-8"))
        return Text.toUtf8();
    if (Encoding == QLatin1String("UTF-8 BOM"))
        return QByteArray("\xEF\xBB\xBF") + Text.toUtf8();
    const bool big = Encoding.contains(QLatin1String("BE"));
    QStringEncoder e(big ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                     Encoding.contains(QLatin1String("BOM")) ? QStringConverter::Flag::WriteBom
                                                             : QStringConverter::Flag::Default);
    // The call returns a proxy that encodes only when converted to QByteArray, which happens in
    // this return while the encoder still exists.
    return e(Text);
}

// A file of the run named Name: Content, or a FIFO ("fifo"), or more than any such file holds
// ("huge").
QString MakeFile(const QTemporaryDir &Dir, const QString &Name, const QByteArray &Content,
                 const QString &Kind)
{
    // An empty path tells the caller that the file could not be made. Kinds other than "fifo" and
    // "huge" are written as plain files.
    const QString path = Dir.filePath(Name);
    // A file left by an earlier row would make mkfifo fail, and a FIFO left behind would make the
    // open for writing below wait for a reader.
    QFile::remove(path);
    if (Kind == QLatin1String("fifo")) {
        // Nothing ever writes to this FIFO, so a program that opened it for an ordinary blocking
        // read would hang instead of failing.
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            return {};
        return path;
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(Content);
    // The row's content comes first and 40 blocks of 1 MiB of line ends follow, 41,943,040 bytes
    // more, so the size is what the row puts to the test.
    if (Kind == QLatin1String("huge"))
        for (int i = 0; i < 40; ++i)
            out.write(QByteArray(1024 * 1024, '\n'));
    return path;
}

// The messages said, for a failure.
QString Said()
{
    return Operator::Messages().join(QStringLiteral(" | "));
}

// What the parser or the engine says in English.
bool English(const QString &Message)
{
    // The search is case-sensitive and looks for fragments: "Erreur" passes, since it does not
    // contain "Error".
    for (const char *w : {"Premature", "end of", "Error", "expected", "Unexpected", "truncation", "mismatch"})
        if (Message.contains(QLatin1String(w)))
            return true;
    return false;
}

QVariant Count()
{
    // The filter is on the product alone, without date or lot, so the test depends on the product
    // having a single STOCKINIT row.
    return Operator::Value(QStringLiteral("SELECT Q1 FROM STOCKINIT WHERE PRODUIT=%1").arg(Counted));
}

int ReceivedLines()
{
    // Lines whose PRODUIT is 2147483647, the largest 32-bit signed integer, are left out. A file
    // with one product line and one comment line is expected to raise this count by 1.
    return Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE PRODUIT<>2147483647"))
        .toInt();
}

} // namespace

void TestBroughtFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The company works with units, whose transfers it receives.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 330)")));
    // MODULES is updated before the session opens. BIN_OR adds the bits of 330 (256 + 64 + 8 + 2)
    // to those already set, and COALESCE starts from 0 when the column is null.
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    // ticketTemplates recognises a printed ticket by comparing the list of printed files before
    // and after the click.
    Operator::PrintToFiles();
}

void TestBroughtFiles::countFiles_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");     // file, fifo, huge
    QTest::addColumn<QVariant>("counted"); // the count written; null: none, the refusal below
    QTest::addColumn<QString>("said");
    const QString b = Barcode;
    // The same two lines in each encoding: quantities of one product add up, 3 + 4 = 7.
    for (const char *e : {"UTF-8", "UTF-8 BOM", "UTF-16 LE BOM", "UTF-16 BE BOM"})
        QTest::addRow("%s", e) << e << b + ",3\r\n" + b + ",4\r\n"
                               << "file" << QVariant(7.0) << QString();
    // A zero is a real count that must replace the 9 stored beforehand, hence a valid QVariant
    // holding 0 and not a null one.
    QTest::newRow("zero counts 0") << "UTF-8" << b + ",0\n"
                                   << "file" << QVariant(0.0) << QString();
    // The first line is good and the second is not, which shows that a refusal also holds back the
    // lines read before it.
    QTest::newRow("negative, UTF-16") << "UTF-16 LE BOM" << b + ",1\r\n" + b + ",-2\r\n"
                                      << "file" << QVariant() << "La quantité -2 de la ligne 2 est négative.";
    QTest::newRow("beyond a million") << "UTF-8" << b + ",1\n\n" + b + ",1000001\n"
                                      << "file" << QVariant()
                                      << "Ligne 3 : Quantité trop élevée : une ligne ne peut dépasser "
                                         "1 000 000 unités.";
    // Only the first comma separates the bar code from the quantity: the rest, "2,5", is quoted
    // whole in the refusal.
    QTest::newRow("decimal") << "UTF-8 BOM" << b + ",2,5\n"
                             << "file" << QVariant()
                             << "'2,5' n'est pas une valeur entière correcte (ligne 1).";
    QTest::newRow("UTF-16 without its mark") << "UTF-16 LE" << b + ",3\r\n"
                                             << "file" << QVariant() << "n'est pas un fichier texte";
    QTest::newRow("FIFO") << "UTF-8" << QString() << "fifo" << QVariant() << "n'est pas un fichier ordinaire";
    QTest::newRow("huge") << "UTF-8" << b + ",3\n"
                          << "huge" << QVariant() << "est trop volumineux";
}

void TestBroughtFiles::countFiles()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(QVariant, counted);
    QFETCH(QString, said);
    // A count the file must leave as it is when it is refused.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE OR INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1) VALUES "
                                          "(%1, CURRENT_DATE, 0, 9) MATCHING (PRODUIT, OPDATE, LOT)")
                               .arg(Counted)));
    QVERIFY(StockSteps::Counts());
    // Cleared once the window is ready, so that the messages checked below come from reading the
    // file.
    Operator::ClearMessages();
    const QString file = MakeFile(m_dir, QStringLiteral("comptage.txt"), Encoded(text, encoding), kind);
    QVERIFY(!file.isEmpty());
    StockSteps::ReadCountFileAt(file, QStringLiteral("Inventaire partiel"));
    // Validity decides, not the value: QVariant(0.0) goes this way, while QVariant() expects a
    // refusal.
    if (counted.isValid()) {
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Said()));
        QCOMPARE(Count().toDouble(), counted.toDouble());
    } else {
        QCOMPARE(Operator::Messages().size(), 1);
        const QString m = Operator::Messages().first();
        QVERIFY2(m.contains(said), qPrintable(m));
        QVERIFY2(m.endsWith(QStringLiteral("Aucun comptage n'a été modifié.")), qPrintable(m));
        QVERIFY2(!English(m), qPrintable(m));
        // The 9 stored before the file was read. No accepted row expects 9, so it cannot be
        // mistaken for a count taken from a file.
        QCOMPARE(Count().toDouble(), 9.0);
    }
}

void TestBroughtFiles::transferFiles_data()
{
    QTest::addColumn<QString>("second"); // the second line: "REF;QTE;MQX;PUHT", REF "*" the product's
    QTest::addColumn<QString>("kind");   // file, fifo, huge, text
    QTest::addColumn<QString>("said");   // the refusal; empty: imported
    // MQX multiplies QTE in the stock: this line brings 2 × 6 = 12 units.
    QTest::newRow("two lines") << "*;2;6;1,5"
                               << "file" << QString();
    QTest::newRow("a comment line") << ";0;0;0"
                                    << "file" << QString();
    // The "%1" is replaced by the product's real reference when the message is checked, since that
    // is known only from the database.
    QTest::newRow("zero quantity") << "*;0;1;1,5"
                                   << "file"
                                   << "Ligne 2 (%1) : Quantité invalide";
    QTest::newRow("negative quantity") << "*;-3;1;1,5"
                                       << "file"
                                       << "Ligne 2 (%1) : Quantité invalide";
    QTest::newRow("beyond a million") << "*;1000001;1;1,5"
                                      << "file"
                                      << "Ligne 2 (%1) : Quantité trop élevée : une ligne ne peut dépasser "
                                         "1 000 000 unités.";
    QTest::newRow("negative price") << "*;2;1;-1"
                                    << "file"
                                    << "Ligne 2 (%1) : Erreur ! Prix négatif";
    QTest::newRow("unknown reference")
        << "INCONNU-42;2;1;1,5"
        << "file"
        << "Ligne 2 (INCONNU-42) : aucun produit de ce dossier n'a cette référence.";
    // The content has the right column names but is semicolon-separated text, not a saved dataset.
    QTest::newRow("a text file") << QString() << "text"
                                 << "n'est pas un fichier de cession valide";
    QTest::newRow("FIFO") << QString() << "fifo"
                          << "n'est pas un fichier ordinaire";
    QTest::newRow("huge") << "*;2;1;1,5"
                          << "huge"
                          << "est trop volumineux";
}

void TestBroughtFiles::transferFiles()
{
    QFETCH(QString, second);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    const QString ref =
        Operator::Value(QStringLiteral("SELECT REF FROM PRODUITS WHERE CODE=%1").arg(Counted)).toString();
    // Stays empty for the FIFO row. The "text" row gets plain text, and the other rows get the
    // bytes of a real saved dataset.
    QByteArray content;
    if (kind == QLatin1String("text")) {
        content = "REF;QTE;MQX;PUHT\r\n" + ref.toUtf8() + ";2;1;1,5\r\n";
    } else if (kind != QLatin1String("fifo")) {
        TClientDataSet exp;
        exp.FieldDefs() = {
            TFieldDef(QStringLiteral("REF"), ftString, 50), TFieldDef(QStringLiteral("QTE"), ftFloat),
            TFieldDef(QStringLiteral("MQX"), ftFloat), TFieldDef(QStringLiteral("PUHT"), ftFloat)};
        exp.CreateDataSet();
        // Each dataset opens with a valid line of one unit, so a refusal of the second line must
        // also keep this one out.
        for (const QString &line : {QStringLiteral("*;1;1;2"), second}) {
            const QStringList v = line.split(QLatin1Char(';'));
            exp.Append();
            exp.FieldByName(QStringLiteral("REF"))->setAsString(v[0] == QLatin1String("*") ? ref : v[0]);
            exp.FieldByName(QStringLiteral("QTE"))->setAsFloat(QString(v[1]).replace(u',', u'.').toDouble());
            exp.FieldByName(QStringLiteral("MQX"))->setAsFloat(QString(v[2]).replace(u',', u'.').toDouble());
            exp.FieldByName(QStringLiteral("PUHT"))->setAsFloat(QString(v[3]).replace(u',', u'.').toDouble());
            exp.Post();
        }
        // The dataset is saved and read back as bytes because MakeFile takes bytes, to which it
        // can add the "huge" filling.
        const QString saved = m_dir.filePath(QStringLiteral("saved.Exp"));
        exp.SaveToFile(saved);
        QFile in(saved);
        QVERIFY(in.open(QIODevice::ReadOnly));
        content = in.readAll();
    }
    const QString file = MakeFile(m_dir, QStringLiteral("cession.Exp"), content, kind);
    QVERIFY(!file.isEmpty());

    // A window still active from the previous row is used again; otherwise it is opened from the
    // ribbon.
    if (Operator::ActiveClass() != QLatin1String("TCRF"))
        QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Cessions reçues")) &&
                Operator::WaitForWindow(QStringLiteral("TCRF")));
    Operator::Settle(100);
    auto *w = Operator::Active<TCRF>();
    QVERIFY(w);
    // Accepted rows leave their lines and stock in the database, so the checks below compare with
    // these starting values and not with fixed totals.
    const int lines = ReceivedLines();
    const int notes = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM CR")).toInt();
    const double stock =
        Operator::Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Counted)).toDouble();
    Operator::ClearMessages();
    // The note's page, through a new note as the navigator makes it (Ctrl + keypad "+").
    if (w->Pages->currentIndex() != 1) {
        Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        Operator::Settle(200);
    }
    QCOMPARE(w->Pages->currentIndex(), 1);
    // Set up before the click, because the file is asked for while the click is being handled. The
    // shared flag then tells whether the choice was really made.
    const std::shared_ptr<bool> chosen = StockSteps::ChooseFile(file);
    QVERIFY(Operator::ClickButton(QStringLiteral("Importer depuis un fichier")));
    Operator::Settle(300);
    QVERIFY(*chosen);
    const QStringList shown = Operator::Messages();
    // One message is expected either way: the success is announced too.
    QCOMPARE(shown.size(), 1);
    const double added = second.startsWith(QLatin1Char('*')) ? 1 + 2 * 6 : 1;
    if (said.isEmpty()) {
        QCOMPARE(shown.first(), QStringLiteral("Procédure d'importation réussie."));
        QCOMPARE(ReceivedLines(), lines + (second.startsWith(QLatin1Char('*')) ? 2 : 1));
        QCOMPARE(Operator::Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Counted))
                     .toDouble(),
                 stock + added);
    } else {
        // For a refusal without "%1", arg() leaves the text as it is and only logs a warning.
        QVERIFY2(shown.first().contains(said.arg(ref)), qPrintable(shown.first()));
        QVERIFY2(!English(shown.first()), qPrintable(shown.first()));
        QCOMPARE(ReceivedLines(), lines);
        QCOMPARE(Operator::Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Counted))
                     .toDouble(),
                 stock);
        // Not even a new note: it is stored with its lines, once they are all read.
        QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM CR")).toInt(), notes);
    }
}

void TestBroughtFiles::ticketTemplates_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("cut");      // bytes of the text kept (0: whole)
    QTest::addColumn<QString>("said"); // the refusal; empty: printed
    for (const char *e : {"UTF-8", "UTF-8 BOM", "UTF-16 LE BOM", "UTF-16 BE BOM"})
        QTest::addRow("%s", e) << e << 0 << QString();
    // The cut is made on the decoded text, before encoding, so both cut rows stop at the same
    // character. With 700 UTF-16 units kept, the marked UTF-16 file holds 2 + 1400 = 1402 bytes.
    QTest::newRow("cut off") << "UTF-8" << 700
                             << "est illisible : le fichier s'arrête avant la fin du modèle";
    QTest::newRow("cut off, UTF-16") << "UTF-16 LE BOM" << 700
                                     << "est illisible : le fichier s'arrête avant la fin du modèle";
    QTest::newRow("UTF-16 without its mark") << "UTF-16 LE" << 0 << "n'est pas un fichier texte";
}

void TestBroughtFiles::ticketTemplates()
{
    QFETCH(QString, encoding);
    QFETCH(int, cut);
    QFETCH(QString, said);
    // The till's own ticket template, written again as another program would.
    QFile own(ExeFolder + QStringLiteral("Reports/Tickets/Ticket.fr3"));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(own.readAll());
    if (cut)
        text = text.left(cut);
    // The accented letter also puts a non-ASCII file name through the till's list.
    const QString name = QStringLiteral("Apporté");
    {
        // The inner block closes the file at its end, so the whole template is on disk before the
        // till lists or reads it.
        QFile out(ExeFolder + QStringLiteral("Reports/Tickets/") + name + QStringLiteral(".fr3"));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(Encoded(text, encoding));
    }
    // The till stays open from one row to the next, and each row starts its own counter ticket.
    if (!TillSteps::Till())
        TillSteps::OpenTill();
    QVERIFY(TillSteps::Till());
    TillSteps::NewCounterTicket();
    TillSteps::FocusEntry();
    // Entering the bar code puts a product on the ticket; the check below makes sure a ticket
    // exists before it is printed.
    Operator::Enter(Barcode);
    Operator::Settle(100);
    QVERIFY(TillSteps::Ticket() != 0);
    auto *files = TillSteps::Till()->findChild<QComboBox *>(QStringLiteral("Files"));
    QVERIFY(files);
    // The till may have been open before the template was written, so its list is filled again
    // before the name is chosen.
    TillSteps::Till()->ListReports();
    files->setCurrentText(name);
    // A non-editable combo box ignores a text it does not list, so this comparison is what proves
    // that the template was found.
    QCOMPARE(files->currentText(), name);
    Operator::ClearMessages();
    // Tickets from earlier rows are still listed, so only what is added after this point counts as
    // this row's print.
    const QStringList before = Operator::Printed();
    auto *print = TillSteps::Till()->findChild<QWidget *>(QStringLiteral("Imprimer"));
    QVERIFY(print);
    Operator::Click(print);
    Operator::Settle(300);
    const QStringList printed = TillSteps::NewlyPrinted(before);
    if (said.isEmpty()) {
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Said()));
        QCOMPARE(printed.size(), 1);
    } else {
        QCOMPARE(printed.size(), 0);
        QCOMPARE(Operator::Messages().size(), 1);
        const QString m = Operator::Messages().first();
        QVERIFY2(m.contains(said), qPrintable(m));
        QVERIFY2(!English(m), qPrintable(m));
        // A truncated template must also name the line where reading stopped. Any number is
        // accepted, as it depends on the template's layout.
        if (cut)
            QVERIFY2(m.contains(QRegularExpression(QStringLiteral("\\(ligne \\d+\\)"))), qPrintable(m));
    }
}

// The Q_OBJECT class is defined in this source file and not in a header, so the moc output has to
// be included after it.
OPERATOR_TEST_MAIN(TestBroughtFiles)
#include "tst_brought_files.moc"
