// Disbursement notes attached to documents from two workstations, and two workstations
// typing lines into one note: nothing moved behind anyone's back, nothing lost.

#include "DocumentFixture.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "sales/documents/AffecterDD.h"
#include "sales/documents/BL_Data.h"
#include "sales/documents/Facture_Data.h"

#include "platform/data/ClientDataSet.h"

#include <QtTest>

namespace
{

// Gives a test two documents in BL, 1001 and 1002, and one note in BED, 900, that belongs to
// neither. All three are for client 10, who must already exist in the fixture's folder. The rows
// go in by plain SQL, so no frame or editor has read them when the test begins.
void AddDocuments(DocumentFixture &f)
{
    // QString::arg replaces both %1 with the same number, so each document's NUMERO equals its
    // CODE.
    for (int code : {1001, 1002})
        f.folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                     "VALUES (%1, %1, 10, 7, 10, CURRENT_DATE)")
                          .arg(code));
    // DOCUMENT is left out, which is what makes the note free to attach. PU 25 times QX 2 gives
    // the 50 that DEBOURS must show on the document that takes the note.
    f.folder.exec(QStringLiteral("INSERT INTO BED (CODE, NUMERO, OPDATE, CLIENT, DETTE, PU, QX) "
                                 "VALUES (900, 1, CURRENT_DATE, 10, 1, 25, 2)"));
}

} // namespace

// Plays two workstations against one temporary folder and reads the stored rows back, so that what
// counts is the database and not one screen's view of it. The attachment test passes two
// connection names to the same static methods, while the typing test pairs a full frame with bare
// SQL on a second connection. The last two tests check amounts and names derived from rows the
// test inserted. Each test builds its own DocumentFixture, so no rows carry over and the order of
// the tests does not matter.
class TestDebours : public QObject
{
    Q_OBJECT

private slots:
    void attachedByTwoWorkstationsGoesToOne();
    void twoWorkstationsTypeIntoOneNote();
    void retentionFollowsTheInvoice();
    void suppliersNamedOnBothPages();
};

// Attaching and detaching return true only when they changed the note, and the same calls go
// through two connections in turn. The order matters: 1002 is refused while 1001 holds the note,
// and accepted once 1001 has given it back.
void TestDebours::attachedByTwoWorkstationsGoesToOne()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddDocuments(f);
    // Both workstations see note 900 free; the first attaches it to invoice 1001.
    QVERIFY(TAffecterDDF::AttachNote(TDM::SQLConName, 1001, 900));
    // The second's attachment to 1002 changes nothing.
    QVERIFY(!TAffecterDDF::AttachNote(TDM::I3CName, 1002, 900));
    // A refused call must also leave no trace: the note still points to 1001, and the 50 is
    // counted there once and not on 1002 as well.
    QCOMPARE(f.value(QStringLiteral("SELECT DOCUMENT FROM BED WHERE CODE=900")).toInt(), 1001);
    QCOMPARE(f.value(QStringLiteral("SELECT DEBOURS FROM BL WHERE CODE=1001")).toDouble(), 50.0);
    QCOMPARE(f.value(QStringLiteral("SELECT DEBOURS FROM BL WHERE CODE=1002")).toDouble(), 0.0);
    // Nor can it detach what belongs to another document.
    QVERIFY(!TAffecterDDF::DetachNote(TDM::I3CName, 1002, 900));
    // The note was attached through the other connection. What decides is the document that holds
    // it, not the workstation that attached it.
    QVERIFY(TAffecterDDF::DetachNote(TDM::I3CName, 1001, 900));
    QCOMPARE(f.value(QStringLiteral("SELECT DEBOURS FROM BL WHERE CODE=1001")).toDouble(), 0.0);
    QVERIFY(TAffecterDDF::AttachNote(TDM::I3CName, 1002, 900));
    QCOMPARE(f.value(QStringLiteral("SELECT DOCUMENT FROM BED WHERE CODE=900")).toInt(), 1002);
}

// Four rounds, each with one line from A and then one from B, so that from the second round on A
// writes after a row its own datasets have not read. A count kept on A's side, or a total added up
// from A's lines alone, would fail the checks at the end.
void TestDebours::twoWorkstationsTypeIntoOneNote()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    // Workstation A types through the editor's frame; workstation B, on its own connection,
    // adds its lines to the same note between A's lines.
    TBLDM a;
    a.Produits->Open();
    a.BL->Open();
    a.BL->Append();
    a.BL->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(10);
    a.BL->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    // The header is saved before the details are opened and before CODE is read, because B needs
    // the key of a stored note for its own inserts.
    a.PostBL(1);
    a.OpenDetails();
    const int code = a.BL->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QSqlDatabase b = f.folder.open(QStringLiteral("workstationB"));
    double expected = 0;
    for (int i = 1; i <= 4; ++i) {
        // The entry row is the one with product 2147483647 and document 0. The cursor is put back
        // on it in each round, so that the line is typed as a new one and not over the line just
        // written.
        QVERIFY(a.DetailsBL->Locate(QStringLiteral("PRODUIT;BL"), QVariantList{2147483647, 0}));
        TSalesDocumentData::TTypedLine t;
        t.Product = 21;
        t.Quantity = i;
        t.Price = 10;
        t.Numero = 1;
        QCOMPARE(a.ConfirmLine(t).What, TLineOutcome::Written);
        // A's lines are 1, 2, 3 and 4 units at 10, which makes 100 over the four rounds.
        expected += i * 10;
        QSqlQuery q(b);
        // B takes its number from what is stored at that moment, A's latest line included;
        // COALESCE gives 1 when there is no line. The value 2147483647 is left out because adding
        // 1 to it would go past the range of an int.
        QVERIFY(q.exec(QStringLiteral("SELECT COALESCE(MAX(NAUTO), 0) + 1 FROM DETAILBL WHERE BL=%1 AND "
                                      "NAUTO<>2147483647")
                           .arg(code)));
        q.next();
        const int nauto = q.value(0).toInt();
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT) "
                                  "VALUES (%1, %2, %2, 22, 1, 1, 1, 7)")
                       .arg(code)
                       .arg(nauto)));
        // B's line is one unit at 7, so four rounds add 28 and the note must end at 100 + 28 =
        // 128.
        expected += 7;
    }
    // Four lines from each side: a total of 8 shows that neither workstation overwrote the other's
    // line.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=?"), {code}).toInt(), 8);
    QCOMPARE(f.value(QStringLiteral("SELECT MHT FROM BL WHERE CODE=?"), {code}).toDouble(), expected);
    // A's screen reads the total both workstations made.
    a.RefreshHeader();
    // The stored total is checked first and the screen second, so a failure tells whether the sum
    // or the reading of it is wrong.
    QCOMPARE(a.BL->FieldByName(QStringLiteral("MHT"))->AsFloat(), expected);
}

// RETENUE is never written by the test: it must follow from the rate, the TVA flag and the lines,
// whichever of them changes. All the changes are plain SQL, so the amount has to be kept up within
// the database, without the help of a frame.
void TestDebours::retentionFollowsTheInvoice()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    f.folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                 "VALUES (1001, 1, 10, 7, 10, CURRENT_DATE)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT, TVA) VALUES "
                       "(1001, 1, 1, 21, 2, 1, 1, 50, 19)"));
    f.folder.exec(QStringLiteral("INSERT INTO RETENUEGARANTIE (BL, TAUX, TVA) VALUES (1001, 10, 0)"));
    // 2 units at 50 make 100 excluding tax; with the flag at 0 the 10 % is taken on that, giving
    // 10.
    QCOMPARE(f.value(QStringLiteral("SELECT RETENUE FROM RETENUEGARANTIE WHERE BL=1001")).toDouble(), 10.0);
    f.folder.exec(QStringLiteral("UPDATE RETENUEGARANTIE SET TVA=1 WHERE BL=1001"));
    // With the flag at 1 the base includes the 19 % tax: 119, of which 10 % is 11.9.
    QCOMPARE(f.value(QStringLiteral("SELECT RETENUE FROM RETENUEGARANTIE WHERE BL=1001")).toDouble(), 11.9);
    // A new line changes the invoice, and its retention with it.
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT, TVA) VALUES "
                       "(1001, 2, 2, 21, 1, 1, 1, 100, 19)"));
    // The second line brings the invoice to 200 excluding tax and 238 with tax, so the retention
    // doubles to 23.8.
    QCOMPARE(f.value(QStringLiteral("SELECT RETENUE FROM RETENUEGARANTIE WHERE BL=1001")).toDouble(), 23.8);
}

// The notes attached to a document and those still free both name their supplier: its code
// ("N° du tiers") and its name ("Fournisseur").
void TestDebours::suppliersNamedOnBothPages()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddDocuments(f);
    // The two notes get different suppliers, so that a page showing the other page's note, or the
    // client in place of the supplier, gives a wrong code on at least one of them.
    f.folder.exec(QStringLiteral("UPDATE BED SET FOURNISSEUR=11 WHERE CODE=900"));
    f.folder.exec(QStringLiteral("INSERT INTO BED (CODE, NUMERO, OPDATE, CLIENT, DETTE, PU, QX, FOURNISSEUR) "
                                 "VALUES (901, 2, CURRENT_DATE, 10, 1, 10, 1, 10)"));
    QVERIFY(TAffecterDDF::AttachNote(TDM::SQLConName, 1001, 901));
    // OpenDebours gets a header built in memory with just CODE and CLIENT: the key of the document
    // whose notes are listed, and the client.
    TClientDataSet header;
    header.AddField(QStringLiteral("CODE"), ftInteger);
    header.AddField(QStringLiteral("CLIENT"), ftInteger);
    header.CreateDataSet();
    header.AppendRecord({1001, 10});
    TAffecterDDF page;
    page.OpenDebours(&header, 0);
    // Note 901, attached to 1001, has supplier 10 and belongs on the first page; note 900, still
    // free, has supplier 11 and belongs on the second.
    const struct {
        const char *Grid;
        TqoDataSet *Notes;
        const char *Code, *Name;
    } lists[] = {{"GDebours", page.Debours, "C001", "Épicerie Amal"},
                 {"GBED", page.BED, "C002", "Café du Port"}};
    for (const auto &l : lists) {
        auto *grid = page.findChild<TProGrid *>(QString::fromLatin1(l.Grid));
        QVERIFY(grid);
        for (const auto &[field, title] :
             {std::pair{"CODE_TIERS", "N° du tiers"}, std::pair{"TIERS", "Fournisseur"}}) {
            const int column = grid->ColumnIndex(QString::fromLatin1(field));
            // Checked before the column is used as an index just below. The message names the
            // grid, since both pages run through the same loop.
            QVERIFY2(column >= 0, l.Grid);
            QCOMPARE(grid->Columns()[column]->Title()->Caption(), QString::fromUtf8(title));
        }
        // Exactly one note on each page: an attached note is not offered as free, nor a free one
        // shown as attached.
        QCOMPARE(l.Notes->RecordCount(), 1);
        QCOMPARE(l.Notes->FieldByName(QStringLiteral("CODE_TIERS"))->AsString(), QString::fromUtf8(l.Code));
        QCOMPARE(l.Notes->FieldByName(QStringLiteral("TIERS"))->AsString(), QString::fromUtf8(l.Name));
    }
}

QTEST_MAIN(TestDebours)
#include "tst_debours.moc"
