// The transfer file between two units: written from a transfer-out note, read into a
// received transfer, and refused whole when it is not one.

#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/data/ClientDataSet.h"
#include "stock/documents/CRData.h"
#include "stock/documents/StockDocumentData.h"
#include "tests/stock/StockFixture.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <sys/stat.h>

// Takes a transfer-out note through its file and into a received transfer, then feeds the import a
// series of bad files and checks that nothing of them stays in the database. writeNote builds and
// exports the good note; the refusals start from it and either damage a copy of its bytes or put
// another file beside it. Each test and each data row gets a new StockFixture, which is why
// absolute counts such as zero CR rows can be checked, whereas dir and its files last for the
// whole run. A check that fails inside a helper returns from that helper only, so the caller
// carries on unless it asks QTest::currentTestFailed.
class TestTransferFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void roundTrip();
    void emptyNoteRefused();
    void unwritableFileReported();
    void foreignFilesRefused_data();
    void foreignFilesRefused();

private:
    std::unique_ptr<StockFixture> f;
    // Lives as long as the test object, not as long as one row: a file made by one data row is
    // still there when the next one starts.
    QTemporaryDir dir;
    int noteCode = 0;
    QString writeNote(std::unique_ptr<TData_CF> &cf);
    void enter(TData_CF &cf, int produit, double qte, bool mult);
    int crLines(TCRData &cr);
};

// 34 characters long. Product 33 carries the first 20, "FARINE-T55-SAC-25KG-", as its whole
// reference, so a shortened reference would find a wrong product instead of none.
const QString LongRef = QStringLiteral("FARINE-T55-SAC-25KG-MOULIN-DU-NORD");

// A value found once in a transfer file's bytes, where the test puts a tampered one.
constexpr double Marker = 12345.671875;

// QDataStream writes big-endian and in double precision by default, so this gives the eight IEEE
// 754 bytes of Value. foreignFilesRefused searches the saved file for them, which works only while
// the file stores its floats in this form. Marker is exact in binary (12345 + 43/64), so it is not
// altered by rounding on the way.
QByteArray bigEndian(double Value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << Value;
    return bytes;
}

void TestTransferFile::init()
{
    f = std::make_unique<StockFixture>(
        1, QStringList{
               QStringLiteral(
                   "INSERT INTO PRODUITS (CODE, REF, D, NATURE, LIV) VALUES (30, 'SUC', 'Sucre', 1, 12)"),
               QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (31, '%1', 'Farine', 1)")
                   .arg(LongRef),
               // Same first 20 characters: a cut reference would land here.
               QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (33, '%1', 'Autre', 1)")
                   .arg(LongRef.left(20))});
    // When this fails, Qt Test does not run the test function, so no test works on an unusable
    // folder.
    QVERIFY(f->sign.folder.isValid());
}

void TestTransferFile::cleanup()
{
    f.reset();
}

// Confirms one line as the operator would on the empty entry row. The dataset is first put on the
// placeholder row (CF 0), because the entry itself carries no position. Any outcome but Written
// fails the test, a question included.
void TestTransferFile::enter(TData_CF &cf, int produit, double qte, bool mult)
{
    QVERIFY(cf.Lines->Locate(QStringLiteral("CF;PRODUIT"), QVariantList{0, TStockDocumentData::Placeholder}));
    StockLineEntry e;
    e.Produit = produit;
    e.Quantity = qte;
    e.UseMultipliers = mult;
    QCOMPARE(cf.EnterLine(e).What, TLineOutcome::Written);
}

// Leaves in cf an open note of three lines: 3 of sugar with a multiplier of 12, 2 of flour without
// multipliers, and a comment. Returns the path of the exported file, or an empty string when the
// first line could not be entered. The path is the same on each call, so an export lands on the
// one left by the previous test.
QString TestTransferFile::writeNote(std::unique_ptr<TData_CF> &cf)
{
    cf = std::make_unique<TData_CF>();
    cf->OpenList(FiscalYearStart(), FiscalYearEnd());
    cf->NewDocument();
    enter(*cf, 30, 3, true);
    // Without this stop, the edit below would change whatever row happens to be current after a
    // failed entry.
    if (QTest::currentTestFailed())
        return {};
    // The multiplier is set on the line just written, which is still the current one. It has to be
    // done before the next call of enter, which moves the dataset back to the placeholder row.
    // roundTrip finds this 12 again as MQX, in the file and in the received line.
    cf->Lines->Edit();
    cf->Lines->FieldByName(QStringLiteral("MX"))->setAsFloat(12);
    cf->PostLine();
    enter(*cf, 31, 2, false);
    cf->AddComment(QStringLiteral("Palette 1"));
    noteCode = cf->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const QString file = dir.filePath(QStringLiteral("cession.Exp"));
    cf->ExportTo(file);
    return file;
}

// Counts in the table, not in the dataset, the lines whose BE is the code of the note cr stands
// on; cr must therefore be on a stored note.
int TestTransferFile::crLines(TCRData &cr)
{
    return f->count(QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE BE=%1")
                        .arg(cr.CR->FieldByName(QStringLiteral("CODE"))->AsInteger()));
}

void TestTransferFile::roundTrip()
{
    std::unique_ptr<TData_CF> cf;
    const QString file = writeNote(cf);
    QVERIFY(QFile::exists(file));

    // The file is read here by a plain TClientDataSet, before any import, so that a wrong export
    // is not mistaken for a wrong import.
    TClientDataSet exp;
    exp.LoadFromFile(file);
    QCOMPARE(exp.RecordCount(), 3); // two products and the comment
    exp.First();
    QCOMPARE(exp.FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("SUC"));
    QCOMPARE(exp.FieldByName(QStringLiteral("QTE"))->AsFloat(), 3.0);
    QCOMPARE(exp.FieldByName(QStringLiteral("MQX"))->AsFloat(), 12.0);
    exp.Next();
    QCOMPARE(exp.FieldByName(QStringLiteral("REF"))->AsString(), LongRef);
    exp.Last();
    // A comment travels as a row with an empty reference and a price of 0. The import passes over
    // it, which is why three rows in the file give a Written of 2 below.
    QCOMPARE(exp.FieldByName(QStringLiteral("REF"))->AsString(), QString());
    QCOMPARE(exp.FieldByName(QStringLiteral("PUHT"))->AsFloat(), 0.0);

    // The two products land on their own products, the comment brings nothing.
    TCRData cr;
    // The import fills the note being inserted, so the list is opened and a note started before it
    // is called.
    cr.OpenList();
    cr.NewNote();
    const TCRData::ImportResult r = cr.ImportFile(file);
    QCOMPARE(r.Written, 2);
    QCOMPARE(TCRData::ImportMessage(r), QStringLiteral("Procédure d'importation réussie."));
    // The note being inserted was stored before its lines.
    QVERIFY(!cr.CR->IsEmpty());
    const int be = cr.CR->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM CR WHERE CODE=%1").arg(be)), 1);
    // Reads quantity and multiplier from the table by note and product, so the comparison does not
    // depend on what cr's datasets show.
    const auto line = [&](int Produit) {
        const QString where =
            QStringLiteral(" FROM DETAILSCR WHERE BE=%1 AND PRODUIT=%2").arg(be).arg(Produit);
        return QPair<double, double>{f->value(QStringLiteral("SELECT QTE") + where).toDouble(),
                                     f->value(QStringLiteral("SELECT MQX") + where).toDouble()};
    };
    QCOMPARE(crLines(cr), 2);
    QCOMPARE(line(30), (QPair<double, double>{3, 12}));
    // The flour was entered without multipliers and arrives with a multiplier of 1, not 0.
    QCOMPARE(line(31), (QPair<double, double>{2, 1}));

    // A line without a multiplier is written in the file with 0 (a line typed with the
    // multipliers shown and none given): it is received as one unit per quantity, not as nothing.
    TClientDataSet none;
    // These are the four fields of an acceptable file. The "other fields" row of
    // foreignFilesRefused has only the first two and is refused.
    none.FieldDefs() = {TFieldDef(QStringLiteral("REF"), ftString, 50),
                        TFieldDef(QStringLiteral("QTE"), ftFloat), TFieldDef(QStringLiteral("MQX"), ftFloat),
                        TFieldDef(QStringLiteral("PUHT"), ftFloat)};
    none.CreateDataSet();
    none.Append();
    // This is the complete reference of product 33 and also the beginning of product 31's, so the
    // line must be matched on the whole reference.
    none.FieldByName(QStringLiteral("REF"))->setAsString(LongRef.left(20));
    none.FieldByName(QStringLiteral("QTE"))->setAsFloat(4);
    none.FieldByName(QStringLiteral("MQX"))->setAsFloat(0);
    none.FieldByName(QStringLiteral("PUHT"))->setAsFloat(2);
    none.Post();
    const QString second = dir.filePath(QStringLiteral("seconde.Exp"));
    none.SaveToFile(second);
    // The stock is compared as a difference. With the 0 taken as 1 the line brings 4 × 1 = 4
    // units; taken literally it would bring 4 × 0 = 0 and the stock would not move.
    const double before = f->value("SELECT STOCK FROM PRODUITS WHERE CODE=33").toDouble();
    TCRData again;
    again.OpenList();
    again.NewNote();
    QCOMPARE(again.ImportFile(second).Written, 1);
    QCOMPARE(f->value("SELECT STOCK FROM PRODUITS WHERE CODE=33").toDouble(), before + 4);
}

// Checks both ways in: ExportTo must refuse an empty note by itself, even when CheckExportable was
// not called first. QFAIL returns from the test function, so it does not end up in the handlers
// below.
void TestTransferFile::emptyNoteRefused()
{
    TData_CF cf;
    cf.OpenList(FiscalYearStart(), FiscalYearEnd());
    cf.NewDocument();
    const QString file = dir.filePath(QStringLiteral("vide.Exp"));
    // refused before the operator is asked for a file
    try {
        cf.CheckExportable();
        QFAIL("an empty note was offered for export");
    } catch (const Exception &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cession vide"));
    }
    try {
        cf.ExportTo(file);
        QFAIL("an empty note was exported");
    } catch (const Exception &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cession vide"));
    }
    // The refusal has to come before the file is created, or an empty file would be left behind.
    QVERIFY(!QFile::exists(file));
}

void TestTransferFile::unwritableFileReported()
{
    TData_CF cf;
    cf.OpenList(FiscalYearStart(), FiscalYearEnd());
    cf.NewDocument();
    enter(cf, 30, 1, false);
    cf.CheckExportable(); // a note with a line is offered for export
    // The folder "absent" does not exist in dir, so the file cannot be opened for writing. The
    // note has just passed CheckExportable, so the exception can only concern the file.
    QVERIFY_THROWS_EXCEPTION(Exception, cf.ExportTo(dir.filePath(QStringLiteral("absent/cession.Exp"))));
}

// A bare word in kind selects a way of making the bad file; FIELD=value gives the field of the
// second line to change and its new value. In named, %1 is replaced by LongRef. An empty named
// means that the wording is not checked, only the refusal and the untouched database.
void TestTransferFile::foreignFilesRefused_data()
{
    QTest::addColumn<QString>("kind");
    // The part of the refusal naming the file's line, when the file is one but a line is not.
    QTest::addColumn<QString>("named");
    QTest::newRow("truncated") << "truncated" << QString();
    QTest::newRow("other fields") << "fields" << QString();
    QTest::newRow("text") << "text" << QString();
    // Tampered numbers: nothing stored, not even the note.
    QTest::newRow("negative quantity") << "QTE=-50"
                                       << "Ligne 2 (%1) : Quantité invalide";
    QTest::newRow("NaN quantity") << "QTE=nan"
                                  << "Ligne 2 (%1) : la valeur de QTE n'est pas un nombre.";
    QTest::newRow("infinite price") << "PUHT=inf"
                                    << "Ligne 2 (%1) : la valeur de PUHT n'est pas un nombre.";
    QTest::newRow("negative multiplier") << "MQX=-1"
                                         << "Ligne 2 (%1) : multiplicateur négatif.";
    QTest::newRow("binary noise") << "noise" << QString();
    QTest::newRow("FIFO") << "fifo" << QString();
    QTest::newRow("huge") << "huge" << QString();
    // What a typed line refuses, a file's line refuses too, and the whole file with it.
    QTest::newRow("zero quantity") << "QTE=0"
                                   << "Ligne 2 (%1) : Quantité invalide";
    QTest::newRow("negative price") << "PUHT=-2"
                                    << "Ligne 2 (%1) : Erreur ! Prix négatif";
    QTest::newRow("more than a million")
        << "QTE=1000001"
        << "Ligne 2 (%1) : Quantité trop élevée : une ligne ne peut dépasser "
           "1 000 000 unités.";
    // The quantity stays at 2 here, so the line makes 2 × 600,000 = 1,200,000 units: the limit
    // applies to the product of quantity and multiplier, though each is below a million.
    QTest::newRow("a million in packages")
        << "MQX=600000"
        << "Ligne 2 (%1) : Quantité trop élevée : une ligne ne peut dépasser "
           "1 000 000 unités.";
    QTest::newRow("unknown reference")
        << "REF=INCONNU"
        << "Ligne 2 (INCONNU) : aucun produit de ce dossier n'a cette référence.";
    QTest::newRow("comments only") << "comments"
                                   << "ne contient aucune ligne de produit";
    // The database refuses the second line: the first one and the note go with it.
    QTest::newRow("line refused by the database") << "refused" << QString();
}

void TestTransferFile::foreignFilesRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    std::unique_ptr<TData_CF> cf;
    const QString good = writeNote(cf);
    const QString bad = dir.filePath(QStringLiteral("autre.Exp"));
    // An earlier row may have left a FIFO under this name. Opening it for writing would wait for a
    // reader, and mkfifo fails on a path that exists.
    QFile::remove(bad);
    if (kind == QLatin1String("truncated")) {
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray all = in.readAll();
        // Closed, and so flushed, by its destructor at the end of the branch, before ImportFile
        // opens the same path. The other branches rely on the same scoping.
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(all.left(all.size() - 9));
    } else if (kind == QLatin1String("fields")) {
        TClientDataSet other;
        other.FieldDefs() = {TFieldDef(QStringLiteral("REF"), ftString, 50),
                             TFieldDef(QStringLiteral("QTE"), ftFloat)};
        other.CreateDataSet();
        other.Append();
        other.FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral("SUC"));
        other.FieldByName(QStringLiteral("QTE"))->setAsFloat(4);
        other.Post();
        other.SaveToFile(bad);
    } else if (kind.startsWith(QLatin1String("REF=")) || kind == QLatin1String("comments")) {
        // References are handled ahead of the general '=' branch because that one overwrites a
        // number in the file's bytes, which cannot be done with text.
        TClientDataSet other;
        other.FieldDefs() = {
            TFieldDef(QStringLiteral("REF"), ftString, 50), TFieldDef(QStringLiteral("QTE"), ftFloat),
            TFieldDef(QStringLiteral("MQX"), ftFloat), TFieldDef(QStringLiteral("PUHT"), ftFloat)};
        other.CreateDataSet();
        // mid(4) drops "REF=", so "REF=INCONNU" gives "INCONNU" as the second line after a good
        // first one. For "comments" both references are empty and the file holds no product line.
        const QString second = kind == QLatin1String("comments") ? QString() : kind.mid(4);
        for (const QString &ref :
             {kind == QLatin1String("comments") ? QString() : QStringLiteral("SUC"), second}) {
            other.Append();
            other.FieldByName(QStringLiteral("REF"))->setAsString(ref);
            other.FieldByName(QStringLiteral("QTE"))->setAsFloat(ref.isEmpty() ? 0 : 2);
            other.FieldByName(QStringLiteral("MQX"))->setAsFloat(ref.isEmpty() ? 0 : 1);
            other.FieldByName(QStringLiteral("PUHT"))->setAsFloat(ref.isEmpty() ? 0 : 3);
            other.Post();
        }
        other.SaveToFile(bad);
    } else if (kind.contains(QLatin1Char('=')) || kind == QLatin1String("refused")) {
        // The sugar, then the flour, the one value of the row's kind changed on the flour.
        TClientDataSet other;
        other.FieldDefs() = {
            TFieldDef(QStringLiteral("REF"), ftString, 50), TFieldDef(QStringLiteral("QTE"), ftFloat),
            TFieldDef(QStringLiteral("MQX"), ftFloat), TFieldDef(QStringLiteral("PUHT"), ftFloat)};
        other.CreateDataSet();
        for (const QString &ref : {QStringLiteral("SUC"), LongRef}) {
            other.Append();
            other.FieldByName(QStringLiteral("REF"))->setAsString(ref);
            other.FieldByName(QStringLiteral("QTE"))->setAsFloat(2);
            other.FieldByName(QStringLiteral("MQX"))->setAsFloat(1);
            other.FieldByName(QStringLiteral("PUHT"))->setAsFloat(3);
            // A value no window would type (NaN, infinite) is put in the file's bytes afterwards.
            if (ref == LongRef && kind.contains(QLatin1Char('=')))
                other.FieldByName(kind.section(QLatin1Char('='), 0, 0))->setAsFloat(Marker);
            other.Post();
        }
        other.SaveToFile(bad);
        if (kind.contains(QLatin1Char('='))) {
            const QString value = kind.section(QLatin1Char('='), 1);
            const double tampered = value == QLatin1String("nan")   ? std::nan("")
                                    : value == QLatin1String("inf") ? HUGE_VAL
                                                                    : value.toDouble();
            QFile file(bad);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            // For "PUHT=inf" the flour's price was saved as Marker and its eight bytes now become
            // those of infinity. Both patterns have the same length, so nothing else in the file
            // moves.
            const QByteArray from = bigEndian(Marker), to = bigEndian(tampered);
            // With no match the file would stay a valid one, and with two another value would
            // change as well; either way the row would test something else.
            QCOMPARE(bytes.count(from), 1);
            bytes.replace(from, to);
            // Reading left the position at the end of the file; without going back, the changed
            // copy would be appended after the original.
            file.seek(0);
            file.write(bytes);
        }
        // The file is valid in this case. The trigger raises only for product 31, the flour, which
        // stands second, so the sugar has its turn first and the zero counts at the end show that
        // it was taken back.
        if (kind == QLatin1String("refused"))
            QVERIFY(f->exec(
                QStringLiteral("CREATE TRIGGER DETAILSCR_TEST_BI FOR DETAILSCR BEFORE INSERT AS BEGIN "
                               "IF (NEW.PRODUIT = 31) THEN EXCEPTION E_REFUS 'X3'; END")));
    } else if (kind == QLatin1String("noise")) {
        // A note's beginning, then bytes of no meaning where its rows stand.
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        // A fixed start value makes the noise the same on each run, so a failure can be repeated.
        // It must not be 0, from which shifts and exclusive ors produce nothing but zeros.
        quint32 x = 2463534242u;
        for (qsizetype i = bytes.size() / 3; i < bytes.size(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            bytes[i] = char(x & 0xff);
        }
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    } else if (kind == QLatin1String("fifo")) {
        // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang the
        // test. The import has to turn it down without waiting.
        QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
    } else if (kind == QLatin1String("huge")) {
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(in.readAll());
        // 34,603,008 zero bytes follow a complete good note, so the beginning reads as a valid
        // file and only what comes after it is wrong.
        out.write(QByteArray(33 * 1024 * 1024, '\0'));
    } else {
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("REF;QTE;MQX;PUHT\nSUC;1;1;2\n");
    }
    // Taken after writeNote, whose own lines may have moved the stock, so that only the import's
    // effect is compared.
    const double stock = f->value("SELECT SUM(STOCK) FROM PRODUITS").toDouble();
    TCRData cr;
    cr.OpenList();
    cr.NewNote();
    try {
        cr.ImportFile(bad);
        QFAIL("the file was imported");
    } catch (const Exception &e) {
        if (!named.isEmpty()) {
            // The message must contain the line number and the complete reference of the flour,
            // then end by saying that nothing was imported.
            QVERIFY2(e.Message.contains(named.arg(LongRef)), qPrintable(e.Message));
            QVERIFY2(e.Message.endsWith(QStringLiteral("Rien n'a été importé.")), qPrintable(e.Message));
        }
    }
    // 2147483647 is the product code of the entry row, which is not an imported line.
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSCR WHERE PRODUIT<>2147483647"), 0);
    // A successful import stores the note before its lines, so a count of 0 shows that the note is
    // undone together with them.
    QCOMPARE(f->count("SELECT COUNT(*) FROM CR"), 0);
    QCOMPARE(f->value("SELECT SUM(STOCK) FROM PRODUITS").toDouble(), stock);
}

QTEST_MAIN(TestTransferFile)
#include "tst_transfer_file.moc"
