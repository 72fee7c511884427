/*
 * Runs the import of one company database into another and checks what arrives. Each test builds
 * an ImportFixture, which fills a source, opens the destination as the current company and sets
 * the period to March 2024. The test then chooses options, calls OpenSource and either Execute or
 * a single Create method, and queries the destination by SQL. The source's connections are closed
 * before the import opens it. The last test goes through the form instead, to cover its user check
 * and its log.
 */
#include "admin/import/ImportRun.h"
#include "admin/import/TiForm.h"
#include "core/datamodule/TDM_Archive.h"
#include "platform/Exceptions.h"
#include "tests/admin/tst_folders_fixture.h"

#include <QDateEdit>
#include <QPushButton>
#include <zip.h>

namespace
{

// A source company (another copy of the template, triggers off so that its rows are plain):
// one label "Chaudes" under two parent families, a product without family, lots, a customer,
// a delivery note dated on the end day in the evening, a goods receipt, an import file with
// its rates, an invoice and a payment with its allocation.
void fillSource(TestFolder &s, int version = 131)
{
    QStringList triggers;
    {
        // The query lives in its own block, so it is finished before the triggers it listed are
        // altered.
        QSqlQuery q(s.open());
        q.exec(QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG=0"));
        while (q.next())
            triggers << q.value(0).toString().trimmed();
    }
    for (const QString &t : std::as_const(triggers))
        s.exec(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(t));
    // Rows come before those that refer to them. The three notes test the period ending on 31
    // March: 700 falls on that day at 18:30, 701 on the 10th, and 702 at 08:00 on 1 April, which
    // must stay out. The label "Chaudes" appears twice, so a family can only be told apart by its
    // parent.
    const char *const rows[] = {
        "INSERT INTO FAMILLE (CODE, MASTER, LIBELLE) VALUES (10, 0, 'Boissons')",
        "INSERT INTO FAMILLE (CODE, MASTER, LIBELLE) VALUES (11, 10, 'Chaudes')",
        "INSERT INTO FAMILLE (CODE, MASTER, LIBELLE) VALUES (20, 0, 'Snacks')",
        "INSERT INTO FAMILLE (CODE, MASTER, LIBELLE) VALUES (21, 20, 'Chaudes')",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, FAMILLE, LOT) VALUES (101, 'CAFE', 'Café', 0, 11, 1)",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, FAMILLE) VALUES (102, 'CROQ', 'Croque', 0, 21)",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (103, 'EAU', 'Eau', 0)",
        "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE, CMUP) VALUES (101, 1, 'A12B', 0, 3.5)",
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (500, 1, 'C500', 'Client A')",
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (501, -1, 'F501', 'Fournisseur B')",
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, EXERCICE, DETAIL, CLIENT, OPDATE, MP) "
        "VALUES (700, 1, 3, 2024, 0, 500, '2024-03-31 18:30:00', 1)",
        "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, LOT, QTE, MQX, PUHT, MPRIX) VALUES (700, 1, 101, 1, 2, 1, "
        "10, 1)",
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, EXERCICE, DETAIL, CLIENT, OPDATE, MP) "
        "VALUES (701, 1, 10, 2024, 7, 500, '2024-03-10 09:00:00', 1)",
        "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, LOT, QTE, MQX, PUHT, MPRIX) VALUES (701, 1, 102, 0, 1, 1, "
        "5, 1)",
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, EXERCICE, DETAIL, CLIENT, OPDATE, MP) "
        "VALUES (702, 2, 3, 2024, 0, 500, '2024-04-01 08:00:00', 1)",
        "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) VALUES (800, 1, 0, 501, '2024-03-05')",
        "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, LOT, QTE, MQX, PUHT, MPRIX) VALUES (800, 1, 103, 0, 6, "
        "1, 1, 1)",
        "INSERT INTO BEI (CODE, NUMERO, EXERCICE, FOURNISSEUR, OPDATE) VALUES (850, 1, 2024, 501, "
        "'2024-03-06')",
        // A file without lines owes nothing yet: a rate may not pay more than it owes.
        "INSERT INTO TAUXIMPORT (BEI, TAUX, MONTANT) VALUES (850, 1.5, 0)",
        "INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, CAISSE, OPDATE, RECU) "
        "VALUES (900, 1, 500, 1, '2024-03-20', 20)",
        "INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, ECHEANCE, MONTANT) VALUES (900, 2, 700, 0, 20)",
    };
    for (const char *r : rows)
        QVERIFY(s.exec(QString::fromUtf8(r)));
    // DBVERSION is the only value that changes between sources; the version test passes 130 here.
    s.exec(QStringLiteral("INSERT INTO ENTREPRISE (CODE, DBVERSION, DEBUT, FIN, TG, TYPEGEST) "
                          "VALUES (0, %1, '2020-01-01', 2026, 0, 0)")
               .arg(version));
    // The tests read this database as a plain file and have the import open it, so no connection
    // may still hold it.
    s.closeConnections();
}

struct ImportFixture {
    TestFolder dest, source;
    FolderWorkstation ws;
    QTemporaryDir temp;
    // Declared last and so destroyed first, while the folders and the workstation it works with
    // still exist.
    TImportRun run;
    explicit ImportFixture(int sourceVersion = 131)
    {
        // The source is complete and closed before the destination becomes the current company.
        fillSource(source, sourceVersion);
        ws.openCompany(dest, 1);
        run.TempFolder = temp.path() + QLatin1Char('/');
        run.Debut = QDate(2024, 3, 1);
        // A date without a time, though the whole day is meant: note 700, late on this day, must
        // come in.
        run.Fin = QDate(2024, 3, 31);
    }
    int count(const QString &table)
    {
        return dest.value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // A snapshot compared as a whole list, before and after. It notices rows added or removed in
    // these tables, not rows whose content changed, and a table missing here goes unchecked.
    QList<int> counts()
    {
        QList<int> out;
        for (const char *t : {"PRODUITS", "FAMILLE", "CLIENTS", "BL", "DETAILBL", "BE", "DETAILSBR", "BEI",
                              "TAUXIMPORT", "REGLEMENT_C", "DETAILS_C", "LOTS"})
            out << count(QString::fromLatin1(t));
        return out;
    }
    // With each kind of data asked for, a refusal or a second run is checked against all the
    // tables counted.
    void everything()
    {
        TImportRun::Options &o = run.Opt;
        o.Produits = o.Prix = o.PMP = o.CodeBarre = true;
        o.Clients = o.Fournisseurs = o.Livraisons = o.Entrees = o.DossiersImport = o.Factures = o.Reglements =
            true;
    }
};

void zipOf(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int err = 0;
    // Truncation starts an empty archive even when the path already exists.
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    // Entries are encrypted with the password from the program's own archive setting.
    const QByteArray password = ArchivePasswordSetting().toUtf8();
    // libzip reads the buffers only in zip_close, and the final 0 passed to zip_source_buffer
    // leaves their ownership here. The list keeps the bytes alive until then; when it grows, the
    // QByteArray objects move but the data they point to stays in place.
    QList<QByteArray> keep;
    // Entries are added in the order given, which the case about the last entry relies on.
    for (const auto &[name, payload] : entries) {
        keep << payload;
        zip_source_t *src =
            zip_source_buffer(za, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        const zip_int64_t idx = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_RAW);
        QVERIFY(idx >= 0);
        zip_file_set_encryption(za, zip_uint64_t(idx), ZIP_EM_AES_256, password.constData());
    }
    // The archive is written at this point, so a write error shows up here and not in the calls
    // above.
    QVERIFY(zip_close(za) == 0);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // An unreadable file gives empty bytes, so a check on its content fails instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test starts from a fixture of its own, so no imported rows pass from one to the next.
// UserCode and ExeFolder are shared by the process, though, and a test that changes them has to
// put them back.
class TestImport : public QObject
{
    Q_OBJECT
private slots:
    void hostileSourcesRefused_data();
    void hostileSourcesRefused();
    void importingTwiceAddsNothing();
    void familyChainsAndProductsWithoutFamily();
    void lotsWithoutRecursion();
    void labelsAreBound();
    void formRefusesOtherUsersAndSavesItsLog();
};

// QtTest runs the test once per row. The kind picks the source to build, and the message is
// compared as a prefix, which lets the version row stop before the end of its sentence. The texts
// must match the program's spelling letter for letter.
void TestImport::hostileSourcesRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("entry with a path") << "path"
                                       << "Le type d'archive que vous tentez de récuppérer n'est pas valide.";
    QTest::newRow("last entry not a database")
        << "txt"
        << "Le type d'archive que vous tentez de récuppérer n'est pas valide.";
    QTest::newRow("truncated database") << "truncated"
                                        << "Base de données incorrecte.";
    QTest::newRow("archive of a truncated database") << "zipped-truncated"
                                                     << "Base de données incorrecte.";
    QTest::newRow("another version") << "version"
                                     << "La source de données a été créée par une autre version";
}

void TestImport::hostileSourcesRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // Only the version case differs in the database itself; it opens the file as it is, so none of
    // the branches below applies.
    ImportFixture fx(kind == QLatin1String("version") ? 130 : 131);
    fx.everything();
    const QList<int> before = fx.counts();
    // The other cases are cut or wrapped from these bytes, so each source differs from a good one
    // in a single respect.
    const QByteArray db = fileBytes(fx.source.databasePath());
    QString file = fx.source.databasePath();
    if (kind == QLatin1String("path")) {
        file = fx.temp.filePath(QStringLiteral("a.QVK"));
        // The database inside is intact; the entry name alone, which climbs out of the folder,
        // must cause the refusal.
        zipOf(file, {{"../x.QVB", db}});
    } else if (kind == QLatin1String("txt")) {
        file = fx.temp.filePath(QStringLiteral("b.QVK"));
        // A good database comes first and a text file last, so the archive must be judged by its
        // last entry.
        zipOf(file, {{"SOURCE.QVB", db}, {"lisez-moi.txt", "x"}});
    } else if (kind == QLatin1String("truncated")) {
        file = fx.temp.filePath(QStringLiteral("c.QVB"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first third keeps the beginning of the file, so it still starts like a database.
        f.write(db.left(db.size() / 3));
    } else if (kind == QLatin1String("zipped-truncated")) {
        file = fx.temp.filePath(QStringLiteral("d.QVK"));
        // The same cut as above, now inside a well-formed archive, so the check has to come after
        // extraction.
        zipOf(file, {{"SOURCE.QVB", db.left(db.size() / 3)}});
    }
    try {
        // The refusal may come from either call, but it must be an exception: a plain false from
        // OpenSource fails the test too.
        QVERIFY(fx.run.OpenSource(file));
        fx.run.Execute();
        QFAIL("a hostile source was imported");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.startsWith(message), qPrintable(e.Message));
    }
    // A refusal must come before the first row is written, leaving no partial import behind.
    QCOMPARE(fx.counts(), before);
    // Looks beside the temporary folder, where the entry would have landed had its name been
    // followed.
    QVERIFY(!QFileInfo::exists(fx.temp.filePath(QStringLiteral("../x.QVB"))));
}

void TestImport::importingTwiceAddsNothing()
{
    ImportFixture fx;
    fx.everything();
    const QList<int> before = fx.counts();
    QVERIFY(fx.run.OpenSource(fx.source.databasePath()));
    fx.run.Execute();
    const QList<int> once = fx.counts();
    // Documents of the period, the end day's evening included; the one after it left out.
    QCOMPARE(fx.dest.value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE IN (700, 701)")).toInt(), 2);
    QCOMPARE(fx.dest.value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE=702")).toInt(), 0);
    QCOMPARE(fx.dest.value(QStringLiteral("SELECT COUNT(*) FROM BE WHERE CODE=800")).toInt(), 1);
    QCOMPARE(fx.dest.value(QStringLiteral("SELECT COUNT(*) FROM TAUXIMPORT WHERE BEI=850")).toInt(), 1);
    QCOMPARE(fx.dest.value(QStringLiteral("SELECT COUNT(*) FROM DETAILS_C WHERE CODE=900")).toInt(), 1);
    // The customer is found by PRINCIPAL and not by 500, since it may have another code in the
    // destination. The note and the payment must both point at that code.
    const int customer =
        fx.dest.value(QStringLiteral("SELECT CODE FROM CLIENTS WHERE PRINCIPAL='C500'")).toInt();
    QCOMPARE(fx.dest.value(QStringLiteral("SELECT CLIENT FROM BL WHERE CODE=700")).toInt(), customer);
    QCOMPARE(fx.dest.value(QStringLiteral("SELECT TIERS FROM REGLEMENT_C WHERE CODE=900")).toInt(), customer);
    // Found by reference for the same reason; the note's line must follow the product to its code
    // here.
    const int cafe = fx.dest.value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='CAFE'")).toInt();
    QCOMPARE(fx.dest.value(QStringLiteral("SELECT PRODUIT FROM DETAILBL WHERE BL=700")).toInt(), cafe);
    // Without this, an import that did nothing would pass the comparison below.
    QVERIFY(once != before);
    // The same run is executed again with its source still open; rows already present must be
    // recognised and not doubled.
    fx.run.Execute();
    QCOMPARE(fx.counts(), once);
}

void TestImport::familyChainsAndProductsWithoutFamily()
{
    ImportFixture fx;
    // Only products are asked for, so the families seen below came in because products needed
    // them.
    fx.run.Opt.Produits = true;
    QVERIFY(fx.run.OpenSource(fx.source.databasePath()));
    fx.run.Execute();
    const auto familyOf = [&fx](const char *ref) {
        return fx.dest
            .value(QStringLiteral("SELECT FAMILLE FROM PRODUITS WHERE REF='%1'").arg(QLatin1String(ref)))
            .toInt();
    };
    const int cafe = familyOf("CAFE"), croque = familyOf("CROQ");
    // Both families are called "Chaudes"; matching by label alone would have merged them.
    QVERIFY(cafe != croque);
    const auto parentLabel = [&fx](int family) {
        return fx.dest
            .value(QStringLiteral(
                       "SELECT P.LIBELLE FROM FAMILLE F JOIN FAMILLE P ON P.CODE=F.MASTER WHERE F.CODE=%1")
                       .arg(family))
            .toString();
    };
    // Different codes are not enough: each family must also hang under its own parent.
    QCOMPARE(parentLabel(cafe), QStringLiteral("Boissons"));
    QCOMPARE(parentLabel(croque), QStringLiteral("Snacks"));
    // A product without a family is filed under this fixed code, not under a new family.
    QCOMPARE(familyOf("EAU"), 2147483647);
    // Both databases started from the same template, so equal counts mean that no family without a
    // label was made on the way.
    QCOMPARE(
        fx.dest.value(QStringLiteral("SELECT COUNT(*) FROM FAMILLE WHERE LIBELLE IS NULL OR LIBELLE=''"))
            .toInt(),
        fx.source.value(QStringLiteral("SELECT COUNT(*) FROM FAMILLE WHERE LIBELLE IS NULL OR LIBELLE=''"))
            .toInt());
    // A chain already present is reused level by level.
    const int families = fx.count(QStringLiteral("FAMILLE"));
    // A new run has nothing left in memory from the first, so it must find the chain in the
    // destination. Source family 21 has to give the code already used by CROQ, with neither 21 nor
    // its parent 20 made again.
    TImportRun again;
    QVERIFY(again.OpenSource(fx.source.databasePath()));
    QCOMPARE(again.CreateFamille(21), croque);
    QCOMPARE(fx.count(QStringLiteral("FAMILLE")), families);
}

void TestImport::lotsWithoutRecursion()
{
    ImportFixture fx;
    // PMP is asked for as well, because the cost in STOCKINITIAL is checked below.
    fx.run.Opt.Produits = fx.run.Opt.PMP = true;
    QVERIFY(fx.run.OpenSource(fx.source.databasePath()));
    fx.run.Execute();
    const int cafe = fx.dest.value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='CAFE'")).toInt();
    QCOMPARE(
        fx.dest
            .value(QStringLiteral("SELECT COUNT(*) FROM LOTS WHERE PRODUIT=%1 AND NUMERO='A12B'").arg(cafe))
            .toInt(),
        1);
    // The cost 3.5 comes from the CMUP of the source lot; LOT<>0 picks the row belonging to the
    // lot.
    QCOMPARE(
        fx.dest.value(QStringLiteral("SELECT PRIX FROM STOCKINITIAL WHERE PRODUIT=%1 AND LOT<>0").arg(cafe))
            .toDouble(),
        3.5);
    // The lot is found again, not made twice.
    const int lots = fx.count(QStringLiteral("LOTS"));
    // The arguments are the source's product and lot, while the result is the lot's number in the
    // destination.
    QCOMPARE(
        fx.run.CreateLOT(101, 1),
        fx.dest.value(QStringLiteral("SELECT LOT FROM LOTS WHERE PRODUIT=%1 AND NUMERO='A12B'").arg(cafe))
            .toInt());
    QCOMPARE(fx.count(QStringLiteral("LOTS")), lots);
}

void TestImport::labelsAreBound()
{
    ImportFixture fx;
    // Once the doubled quotes are read, the label is L'Or') OR (1=1. Pasted into a statement it
    // would change its meaning; bound as a value it must come back unchanged.
    fx.source.exec(QStringLiteral("INSERT INTO MARQUES (CODE, MARQUE) VALUES (30, 'L''Or'') OR (1=1')"));
    fx.source.exec(QStringLiteral("INSERT INTO MARQUES (CODE, MARQUE) VALUES (31, '   ')"));
    // Closed again after the two extra rows, as fillSource does, before the import opens the file.
    fx.source.closeConnections();
    QVERIFY(fx.run.OpenSource(fx.source.databasePath()));
    // The Create methods work once the source is open; no Execute is needed.
    const int brand = fx.run.CreateMarque(30);
    QCOMPARE(fx.dest.value(QStringLiteral("SELECT MARQUE FROM MARQUES WHERE CODE=%1").arg(brand)).toString(),
             QStringLiteral("L'Or') OR (1=1"));
    // The second call must find the brand by that same label instead of adding another.
    QCOMPARE(fx.run.CreateMarque(30), brand);
    // A label made only of blanks creates no brand and gives the fixed code.
    QCOMPARE(fx.run.CreateMarque(31), 2147483647);
    QCOMPARE(fx.run.CreatePRIX(1), 1);
}

void TestImport::formRefusesOtherUsersAndSavesItsLog()
{
    ImportFixture fx;
    UserCode = 2;
    // The constructor itself refuses user 2, so no form exists to be closed afterwards.
    QVERIFY_THROWS_EXCEPTION(Exception, TiForm());
    UserCode = 1;
    const QString exe = ExeFolder;
    // The log is written under ExeFolder, so it is sent to the temporary folder for this test. The
    // closing slash is needed because file names are appended directly.
    ExeFolder = fx.temp.path() + QLatin1Char('/');
    {
        TiForm form;
        form.eFN->setText(fx.source.databasePath());
        form.eDebut->setDate(QDate(2024, 3, 1));
        form.eFin->setDate(QDate(2024, 3, 31));
        form.cbClients->setChecked(true);
        form.ImportBtnClick();
        // After a run the button stays disabled, so the same form cannot start a second import.
        QVERIFY(!form.ImportBtn->isEnabled());
        QVERIFY(fx.ws.messages.contains(
            QStringLiteral("L'opération d'imporattion de données s'est déroulée avec succès.")));
        form.reject();
        QCOMPARE(form.LogFile, ExeFolder + QStringLiteral("UI.txt"));
    }
    // Read after the block has destroyed the form. Customers were the one box the test ticked, so
    // the log must mention their table.
    QVERIFY(fileBytes(ExeFolder + QStringLiteral("UI.txt")).contains("CLIENTS"));
    // Restored for whatever runs later in this process.
    ExeFolder = exe;
}

// The class is declared in a source file, so the moc output has to be included after it for its
// slots to be known.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
