#include "tests/operator/EntrySteps.h"

#include "components/ProGrid.h"
#include "documents/PrintedMark.h"
#include "documents/editor/DocumentEditor.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QtTest>

// Every document list from the ribbon, in the order of its documents' numbers: it opens on its
// newest document, its last row, shown at the bottom of the grid's screen; the navigator's
// first (Ctrl + D) reaches its oldest and its last (Ctrl + L) the newest again; the rows read
// in between are the list's own, once each, in its order. A long list shows its end without
// reading the rows before it.
class TestListsOrder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensOnTheNewest_data();
    void opensOnTheNewest();
    void voucherWordsAndNumberTitle_data();
    void voucherWordsAndNumberTitle();
    void dateTitle_data();
    void dateTitle();
    void printedMark_data();
    void printedMark();
};

namespace
{

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// The document's key (the quotes' is ID).
int Key(TDataSet *List)
{
    TField *key = List->FindField(QStringLiteral("CODE"));
    return (key ? key : List->FieldByName(QStringLiteral("ID")))->AsInteger();
}

// The list's own statement, with its values, opened whole on Whole; false when the list is
// not read through one.
bool OpenWhole(TDataSet *List, TSQLQuery &Whole)
{
    auto *client = qobject_cast<TClientDataSet *>(List);
    auto *source =
        client && client->Provider() ? qobject_cast<TSQLQuery *>(client->Provider()->DataSet()) : nullptr;
    if (!source)
        return false;
    Whole.setConnectionName(source->ConnectionName());
    Whole.setSQL(source->SQL());
    for (int i = 0; i < source->Params().Count(); ++i)
        Whole.ParamByName(source->Params().Items(i)->Name())->setValue(source->Params().Items(i)->Value());
    Whole.setPacketRecords(-1);
    Whole.Open();
    return true;
}

// The documents the list's own statement gives, read whole in its order: their keys; with Word,
// those whose removal voucher holds it.
QList<int> AllKeys(TDataSet *List, const QString &Word = QString())
{
    TSQLQuery whole;
    if (!OpenWhole(List, whole))
        return {};
    QList<int> keys;
    for (; !whole.Eof(); whole.Next())
        if (Word.isEmpty() ||
            whole.FieldByName(QStringLiteral("BE"))->AsString().contains(Word, Qt::CaseInsensitive))
            keys << Key(&whole);
    return keys;
}

// The same documents in the order of their dates, then of their numbers.
QList<int> ByDate(TDataSet *List)
{
    struct Document {
        QDateTime day;
        int number, key;
    };
    TSQLQuery whole;
    if (!OpenWhole(List, whole))
        return {};
    std::vector<Document> documents;
    for (; !whole.Eof(); whole.Next())
        documents.push_back({whole.FieldByName(QStringLiteral("OPDATE"))->AsDateTime(),
                             whole.FieldByName(QStringLiteral("NUMERO"))->AsInteger(), Key(&whole)});
    std::stable_sort(documents.begin(), documents.end(), [](const Document &a, const Document &b) {
        return a.day != b.day ? a.day < b.day : a.number < b.number;
    });
    QList<int> keys;
    for (const Document &d : documents)
        keys << d.key;
    return keys;
}

// The grid of the list page showing List.
TProGrid *ListGrid(QWidget *Window, TDataSet *List)
{
    for (TProGrid *g : Window->findChildren<TProGrid *>())
        if (g->isVisible() && g->DataSource() && g->DataSource()->DataSet() == List)
            return g;
    return nullptr;
}

// A click on the title of the column of the documents' numbers.
void ClickNumberTitle(TProGrid *Grid)
{
    int number = -1;
    for (int c = 0; c < Grid->Columns().Count(); ++c)
        if (QStringList{QStringLiteral("NUMERO"), QStringLiteral("N°"), QStringLiteral("NUMEROPFX")}.contains(
                Grid->Columns()[c]->FieldName()))
            number = c;
    QVERIFY(number >= 0);
    Operator::Click(Grid->viewport(), QPoint(Grid->ColumnLeft(number) + 8, Grid->PaintedTitleHeight() / 2));
    Operator::Settle(100);
}

// The list's keys from its last row up to its first, read as the operator walks up.
QList<int> WalkedUp(TDataSet *List, qsizetype Most)
{
    QList<int> upwards;
    List->DisableControls();
    for (List->Last(); upwards.size() < Most;) {
        upwards.prepend(Key(List));
        if (List->MoveBy(-1) == 0)
            break;
    }
    List->Last();
    List->EnableControls();
    return upwards;
}

// Opens a document list from the ribbon: its window, on its list page.
TDocumentEditor *OpenList(const QString &Page, const QString &Button, const QString &WindowClass)
{
    if (!Operator::Ribbon(Page, Button))
        return nullptr;
    Operator::Settle(50);
    if (Operator::ActiveClass() != WindowClass)
        Operator::PickMenuItem(QStringLiteral("Facturation"));
    if (!Operator::WaitForWindow(WindowClass))
        return nullptr;
    Operator::Settle(100);
    return Operator::Active<TDocumentEditor>();
}

} // namespace

void TestListsOrder::initTestCase()
{
    // Production, import files, depots and several units: every list of the ribbon shown.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 338)")));
    // Long lists of this year: more delivery notes, receipts and issue notes than a screen and
    // the packets read from the end, numbered in the order of their days.
    const QString Block =
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 250) DO BEGIN "
                       "%1; I = I + 1; END END");
    QVERIFY(Operator::Exec(Block.arg(QStringLiteral(
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, CLIENT, COMMERCIAL, OPDATE) "
        "VALUES (70000 + :I, 7000 + :I, 3, 0, EXTRACT(YEAR FROM CURRENT_DATE), 1001, 1, "
        "CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-01-01' AS DATE) + :I / 2)"))));
    QVERIFY(Operator::Exec(Block.arg(
        QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, MP) "
                       "VALUES (70000 + :I, 7000 + :I, 0, 2001, "
                       "CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-01-01' AS DATE) + :I / 2, 1, 1)"))));
    QVERIFY(Operator::Exec(
        Block.arg(QStringLiteral("INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE) "
                                 "VALUES (70000 + :I, 7000 + :I, EXTRACT(YEAR FROM CURRENT_DATE), "
                                 "CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-01-01' AS DATE) + :I / 2)"))));
    QVERIFY(Operator::Exec(Block.arg(
        QStringLiteral("INSERT INTO DOTATIONS (CODE, NUMERO, NATURE, OPDATE, ORIGINE, UID) VALUES (70000 + "
                       ":I, 7000 + :I, 0, "
                       "CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-01-01' AS DATE) + :I / 2, 0, 1)"))));
    // Every other delivery note and transfer goes with a carrier named on its voucher.
    for (const char *table : {"BL", "DOTATIONS"})
        QVERIFY(Operator::Exec(QStringLiteral("UPDATE %1 SET BE = 'Port payé ' || NUMERO WHERE CODE BETWEEN "
                                              "70000 AND 70249 AND MOD(NUMERO, 2) = 0")
                                   .arg(QLatin1String(table))));
    // Three documents of every other kind, numbered 8001 to 8003 in the order of their days.
    QVERIFY(Operator::Exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (9809, 'U9', 'Unité Sud', 2)")));
    const char *const Kinds[] = {
        "BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, CLIENT, COMMERCIAL, OPDATE) "
        "VALUES (81000 + %1, %2, 10, 7, EXTRACT(YEAR FROM CURRENT_DATE), 1001, 1, %3)",
        "BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, CLIENT, COMMERCIAL, OPDATE) "
        "VALUES (82000 + %1, %2, 11, 11, EXTRACT(YEAR FROM CURRENT_DATE), 1001, 1, %3)",
        "DEVIS (ID, NUMERO, NATURE, CLIENT, OPDATE, CREATION) VALUES (80000 + %1, %2, 0, 1001, %3, "
        "EXTRACT(YEAR FROM CURRENT_DATE))",
        "BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (80000 + %1, %2, 1001, %3)",
        "RL (CODE, NUMERO, CMP, CLIENT, OPDATE) VALUES (80000 + %1, %2, 0, 1001, %3)",
        "RL (CODE, NUMERO, CMP, CLIENT, OPDATE) VALUES (81000 + %1, %2, 10, 1001, %3)",
        "BCF (CODE, NUMERO, FOURNISSEUR, OPDATE, UID) VALUES (80000 + %1, %2, 2001, %3, 1)",
        "BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, MP) VALUES (81000 + %1, %2, 4, 2001, %3, 1, 1)",
        "RF (CODE, NUMERO, NATURE, FOURNISSEUR, OPDATE, UID) VALUES (80000 + %1, %2, 0, 2001, %3, 1)",
        "RF (CODE, NUMERO, NATURE, FOURNISSEUR, OPDATE, UID) VALUES (81000 + %1, %2, 1, 2001, %3, 1)",
        "DOTATIONS (CODE, NUMERO, NATURE, OPDATE, ORIGINE, DESTINATION, UID) "
        "VALUES (80000 + %1, %2, 0, %3, 0, NULL, 1)",
        "REINTEGRATION (CODE, NUMERO, CLIENT, OPDATE) VALUES (80000 + %1, %2, 1001, %3)",
        "PV (CODE, NUMERO, PREFIXE, OPDATE, COMMERCIAL) "
        "VALUES (80000 + %1, %2, EXTRACT(YEAR FROM CURRENT_DATE), %3, 1)",
        "CR (CODE, NUMERO, EXERCICE, FOURNISSEUR, OPDATE, COMMERCIAL) "
        "VALUES (80000 + %1, %2, EXTRACT(YEAR FROM CURRENT_DATE), 9809, %3, 1)",
        "CF (CODE, NUMERO, PREFIXE, OPDATE, UNIT, COMMERCIAL) "
        "VALUES (80000 + %1, %2, EXTRACT(YEAR FROM CURRENT_DATE), %3, 9809, 1)",
        "FABRICATION (CODE, NUMERO, OPDATE) VALUES (80000 + %1, %2, %3)",
        "BEI (CODE, NUMERO, EXERCICE, FOURNISSEUR, OPDATE, COMMERCIAL) "
        "VALUES (80000 + %1, %2, EXTRACT(YEAR FROM CURRENT_DATE), 2001, %3, 1)",
    };
    for (const char *kind : Kinds)
        for (int i = 1; i <= 3; ++i)
            QVERIFY2(
                Operator::Exec(
                    QStringLiteral("INSERT INTO ") +
                    QString::fromLatin1(kind).arg(i).arg(8000 + i).arg(
                        QStringLiteral("CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-02-0%1' AS DATE)").arg(i))),
                kind);
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestListsOrder::opensOnTheNewest_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<bool>("longList"); // more documents than the rows read from the end
    const QString sales = QStringLiteral("Documents de vente"),
                  purchases = QStringLiteral("Documents d'achat"), stock = QStringLiteral("Stock");
    QTest::newRow("delivery notes") << sales << "Bon de livraison"
                                    << "TBLF" << true;
    QTest::newRow("invoices") << sales << "Factures"
                              << "TFactureF" << false;
    QTest::newRow("service invoices") << sales << "Factures prestation"
                                      << "TFacturePrestationF" << false;
    QTest::newRow("quotes") << sales << "Devis et Proformas"
                            << "TFDevis" << false;
    QTest::newRow("customer orders") << sales << "Bon de commande"
                                     << "TBCCF" << false;
    QTest::newRow("customer credit notes") << sales << "Avoirs clients"
                                           << "TAvoirsF" << false;
    QTest::newRow("customer returns") << sales << "Retours clients"
                                      << "TRLF" << false;
    QTest::newRow("goods receipts") << purchases << "Bon d'entrée"
                                    << "TBE" << true;
    QTest::newRow("supplier orders") << purchases << "Bon de commande"
                                     << "TBCFF" << false;
    QTest::newRow("purchase invoices") << purchases << "Facture d'achat"
                                       << "TFactureAchatF" << false;
    QTest::newRow("supplier credit notes") << purchases << "Avoirs fournisseurs"
                                           << "TAvoirsFF" << false;
    QTest::newRow("supplier returns") << purchases << "Retours fournisseurs"
                                      << "TretoursF" << false;
    QTest::newRow("internal transfers") << purchases << "Bon de dotation"
                                        << "TDotation" << true;
    QTest::newRow("import files") << purchases << "Dossiers d'importation"
                                  << "TBEI" << false;
    QTest::newRow("issue notes") << stock << "Bons de sortie"
                                 << "TBonDeSortie" << true;
    QTest::newRow("reintegration notes") << stock << "Bons de réintégration"
                                         << "TFReintegration" << false;
    QTest::newRow("write-off reports") << stock << "PV de sortie"
                                       << "TPV_F" << false;
    QTest::newRow("transfers received") << stock << "Cessions reçues"
                                        << "TCRF" << false;
    QTest::newRow("transfers out") << stock << "Cessions faites"
                                   << "TBonDeCessionF" << false;
    QTest::newRow("production orders") << stock << "Production"
                                       << "TFabF" << false;
}

void TestListsOrder::opensOnTheNewest()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(bool, longList);
    Operator::ClearMessages();
    auto *w = OpenList(page, button, windowClass);
    QVERIFY2(w, qPrintable(Operator::ActiveClass()));
    QCOMPARE(w->Pages->currentIndex(), 0);
    TDataSet *list = w->HeaderDataSet();
    QVERIFY(list && list->Active());
    const QList<int> all = AllKeys(list);
    QVERIFY2(!all.isEmpty(), "no document in the list");

    // On the newest, the last row, at the bottom of the screen.
    QCOMPARE(Key(list), all.last());
    QCOMPARE(list->RecNo(), list->RecordCount());
    if (longList)
        QVERIFY2(list->RecordCount() < all.size(), "the rows before the end were read to open the list");
    TProGrid *grid = ListGrid(w, list);
    QVERIFY(grid);
    QCOMPARE(grid->DataLink->ActiveRecord(), qMin(int(all.size()), grid->DataLink->BufferCount()) - 1);
    QCOMPARE(EntrySteps::LastNumbers(list, 3).size(), qMin(3, int(all.size())));

    // The oldest with the navigator's first, the newest again with its last, and every row once
    // in its order between them.
    Operator::Key(Qt::Key_D, Qt::ControlModifier);
    Operator::Settle(50);
    QCOMPARE(Key(list), all.first());
    QCOMPARE(list->RecNo(), 1);
    Operator::Key(Qt::Key_L, Qt::ControlModifier);
    Operator::Settle(50);
    QCOMPARE(Key(list), all.last());
    QCOMPARE(WalkedUp(list, all.size()), all);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

void TestListsOrder::voucherWordsAndNumberTitle_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("voucher"); // the edit of the removal voucher's words
    QTest::newRow("delivery notes") << "Documents de vente"
                                    << "Bon de livraison"
                                    << "TBLF"
                                    << "ePiece";
    QTest::newRow("internal transfers") << "Documents d'achat"
                                        << "Bon de dotation"
                                        << "TDotation"
                                        << "eBECritere";
}

// Words of the removal voucher narrow a long list as they are typed, and a click on the number's
// title orders it by number: the list shows its newest documents at once, still in the order of
// their numbers, without reading the documents before its last screen.
void TestListsOrder::voucherWordsAndNumberTitle()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, voucher);
    Operator::ClearMessages();
    auto *w = OpenList(page, button, windowClass);
    QVERIFY2(w, qPrintable(Operator::ActiveClass()));
    TDataSet *list = w->HeaderDataSet();
    const QList<int> all = AllKeys(list);
    auto *edit = Operator::Shown<QLineEdit>(voucher, w);
    QVERIFY(edit && Operator::FocusOn(edit));

    Operator::Type(QStringLiteral("PORT pay"));
    Operator::Settle(100);
    // Every key in the box: the documents passed on the way take none of them.
    QCOMPARE(edit->text(), QStringLiteral("PORT pay"));
    const QList<int> carried = AllKeys(list, QStringLiteral("port"));
    QCOMPARE(carried.size(), 125);
    QCOMPARE(Key(list), carried.last());
    QVERIFY2(list->RecordCount() < carried.size(), "the list was read whole to find the words");
    QCOMPARE(WalkedUp(list, all.size()), carried);

    // The number's title on the whole list again.
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
    Operator::Key(Qt::Key_Backspace);
    Operator::Settle(100);
    QVERIFY2(edit->text().isEmpty(), qPrintable(edit->text()));
    QCOMPARE(list->RecNo(), list->RecordCount());
    QCOMPARE(Key(list), all.last());
    TProGrid *grid = ListGrid(w, list);
    QVERIFY(grid);
    ClickNumberTitle(grid);
    QCOMPARE(Key(list), all.last());
    QVERIFY2(list->RecordCount() < all.size(), "the list was read whole to order it by its number");
    QCOMPARE(WalkedUp(list, all.size()), all);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

void TestListsOrder::dateTitle_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("late"); // a document numbered before the others and dated after them
    QTest::addColumn<bool>("longList");
    const QString sales = QStringLiteral("Documents de vente"),
                  purchases = QStringLiteral("Documents d'achat"), stock = QStringLiteral("Stock");
    const QString year = QStringLiteral("EXTRACT(YEAR FROM CURRENT_DATE)");
    const QString may20 = "CAST(" + year + " || '-05-20' AS DATE)";
    const QString feb4 = QStringLiteral("CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-02-04' AS DATE)");
    QTest::newRow("delivery notes")
        << sales << "Bon de livraison"
        << "TBLF"
        << "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, CLIENT, COMMERCIAL, OPDATE) VALUES "
           "(79000, 6990, 3, 0, " +
               year + ", 1001, 1, CAST(" + year + " || '-05-20' AS DATE))"
        << true;
    QTest::newRow("invoices")
        << sales << "Factures"
        << "TFactureF"
        << "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, CLIENT, COMMERCIAL, "
           "OPDATE) VALUES (81000, 8000, 10, 7, " +
               year + ", 1001, 1, " + feb4 + ")"
        << false;
    QTest::newRow("quotes")
        << sales << "Devis et Proformas"
        << "TFDevis"
        << "INSERT INTO DEVIS (ID, NUMERO, NATURE, CLIENT, OPDATE, CREATION) VALUES (80000, "
           "8000, 0, 1001, " +
               feb4 + ", " + year + ")"
        << false;
    QTest::newRow("customer orders")
        << sales << "Bon de commande"
        << "TBCCF"
        << "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (80000, 8000, 1001, " + feb4 + ")" << false;
    QTest::newRow("customer returns")
        << sales << "Retours clients"
        << "TRLF"
        << "INSERT INTO RL (CODE, NUMERO, CMP, CLIENT, OPDATE) VALUES (80000, 8000, "
           "0, 1001, " +
               feb4 + ")"
        << false;
    QTest::newRow("transfers received")
        << stock << "Cessions reçues"
        << "TCRF"
        << "INSERT INTO CR (CODE, NUMERO, EXERCICE, FOURNISSEUR, OPDATE, COMMERCIAL) VALUES (80000, 8000, " +
               year + ", 9809, " + feb4 + ", 1)"
        << false;
    QTest::newRow("production orders")
        << stock << "Production"
        << "TFabF"
        << "INSERT INTO FABRICATION (CODE, NUMERO, OPDATE) VALUES (80000, 8000, " + feb4 + ")" << false;
    QTest::newRow("goods receipts") << purchases << "Bon d'entrée"
                                    << "TBE"
                                    << "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, MP) "
                                       "VALUES (79000, 6990, 0, 2001, " +
                                           may20 + ", 1, 1)"
                                    << true;
    QTest::newRow("purchase invoices")
        << purchases << "Facture d'achat"
        << "TFactureAchatF"
        << "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, MP) "
           "VALUES (81000, 8000, 4, 2001, " +
               feb4 + ", 1, 1)"
        << false;
    QTest::newRow("supplier orders")
        << purchases << "Bon de commande"
        << "TBCFF"
        << "INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE, UID) VALUES (80000, 8000, 2001, " + feb4 +
               ", 1)"
        << false;
    QTest::newRow("supplier returns") << purchases << "Retours fournisseurs"
                                      << "TretoursF"
                                      << "INSERT INTO RF (CODE, NUMERO, NATURE, FOURNISSEUR, OPDATE, UID) "
                                         "VALUES (80000, 8000, 0, 2001, " +
                                             feb4 + ", 1)"
                                      << false;
    QTest::newRow("supplier credit notes")
        << purchases << "Avoirs fournisseurs"
        << "TAvoirsFF"
        << "INSERT INTO RF (CODE, NUMERO, NATURE, FOURNISSEUR, OPDATE, UID) "
           "VALUES (81000, 8000, 1, 2001, " +
               feb4 + ", 1)"
        << false;
    QTest::newRow("import files")
        << purchases << "Dossiers d'importation"
        << "TBEI"
        << "INSERT INTO BEI (CODE, NUMERO, EXERCICE, FOURNISSEUR, OPDATE, COMMERCIAL) "
           "VALUES (80000, 8000, " +
               year + ", 2001, " + feb4 + ", 1)"
        << false;
    QTest::newRow("issue notes") << stock << "Bons de sortie"
                                 << "TBonDeSortie"
                                 << "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE) VALUES (79000, 6990, " +
                                        year + ", " + may20 + ")"
                                 << true;
    QTest::newRow("write-off reports")
        << stock << "PV de sortie"
        << "TPV_F"
        << "INSERT INTO PV (CODE, NUMERO, PREFIXE, OPDATE, COMMERCIAL) VALUES (80000, 8000, " + year + ", " +
               feb4 + ", 1)"
        << false;
    QTest::newRow("transfers out") << stock << "Cessions faites"
                                   << "TBonDeCessionF"
                                   << "INSERT INTO CF (CODE, NUMERO, PREFIXE, OPDATE, UNIT, COMMERCIAL) "
                                      "VALUES (80000, 8000, " +
                                          year + ", " + feb4 + ", 9809, 1)"
                                   << false;
    QTest::newRow("reintegration notes")
        << stock << "Bons de réintégration"
        << "TFReintegration"
        << "INSERT INTO REINTEGRATION (CODE, NUMERO, CLIENT, OPDATE) VALUES (80000, 8000, 1001, " + feb4 + ")"
        << false;
}

// A click on the date's title orders the list by date, then number: it shows the document of the
// latest date at once, at the bottom, and the number's title brings the order of the numbers
// back; a long list is read from its end either way, not whole.
void TestListsOrder::dateTitle()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, late);
    QFETCH(bool, longList);
    QVERIFY(Operator::Exec(late));
    Operator::ClearMessages();
    auto *w = OpenList(page, button, windowClass);
    QVERIFY2(w, qPrintable(Operator::ActiveClass()));
    TDataSet *list = w->HeaderDataSet();
    const QList<int> byNumber = AllKeys(list), byDate = ByDate(list);
    QVERIFY(byNumber.size() > 1);
    QVERIFY2(byNumber != byDate, "the list's dates follow its numbers: nothing to tell them apart");
    TProGrid *grid = ListGrid(w, list);
    QVERIFY(grid);

    EntrySteps::ClickTitle(grid, "OPDATE");
    if (longList)
        QVERIFY2(list->RecordCount() < byDate.size(), "the list was read whole to order it by date");
    QCOMPARE(Key(list), byDate.last());
    QCOMPARE(list->RecNo(), list->RecordCount());
    QCOMPARE(WalkedUp(list, byDate.size()), byDate);
    Operator::Key(Qt::Key_D, Qt::ControlModifier);
    Operator::Settle(50);
    QCOMPARE(Key(list), byDate.first());

    ClickNumberTitle(grid);
    QCOMPARE(WalkedUp(list, byNumber.size()), byNumber);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

void TestListsOrder::printedMark_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("table");
    const QString stock = QStringLiteral("Stock");
    QTest::newRow("issue notes") << stock << "Bons de sortie"
                                 << "TBonDeSortie"
                                 << "BS";
    QTest::newRow("write-off reports") << stock << "PV de sortie"
                                       << "TPV_F"
                                       << "PV";
    QTest::newRow("transfers out") << stock << "Cessions faites"
                                   << "TBonDeCessionF"
                                   << "CF";
    QTest::newRow("transfers received") << stock << "Cessions reçues"
                                        << "TCRF"
                                        << "CR";
    QTest::newRow("reintegration notes") << stock << "Bons de réintégration"
                                         << "TFReintegration"
                                         << "REINTEGRATION";
    const QString purchases = QStringLiteral("Documents d'achat");
    QTest::newRow("supplier orders") << purchases << "Bon de commande"
                                     << "TBCFF"
                                     << "BCF";
    QTest::newRow("supplier returns") << purchases << "Retours fournisseurs"
                                      << "TretoursF"
                                      << "RF";
    QTest::newRow("supplier credit notes") << purchases << "Avoirs fournisseurs"
                                           << "TAvoirsFF"
                                           << "RF";
}

// The list's first column is the printed mark: an empty box on a note not printed, the mark in
// the box on a printed one, the current row as the others; never the column's figure.
void TestListsOrder::printedMark()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, table);
    Operator::ClearMessages();
    auto *w = OpenList(page, button, windowClass);
    QVERIFY2(w, qPrintable(Operator::ActiveClass()));
    const QList<int> keys = AllKeys(w->HeaderDataSet());
    QVERIFY(keys.size() >= 2);
    // The newest printed, the one before not; the list read again to show them so.
    const int printed = keys.last(), plain = keys.at(keys.size() - 2);
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE %1 SET PRINTED=1 WHERE CODE=%2").arg(table).arg(printed)));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE %1 SET PRINTED=0 WHERE CODE=%2").arg(table).arg(plain)));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    w = OpenList(page, button, windowClass);
    QVERIFY(w);
    TDataSet *list = w->HeaderDataSet();
    QCOMPARE(Key(list), printed);
    TProGrid *grid = ListGrid(w, list);
    QVERIFY(grid);
    QCOMPARE(grid->Columns()[0]->FieldName(), QStringLiteral("PRINTED"));
    Operator::Settle(50);

    // How dark an area of a picture is.
    const auto ink = [](const QImage &Picture, const QRect &Area) {
        int n = 0;
        const QRect in = Area & Picture.rect();
        for (int y = in.top(); y <= in.bottom(); ++y)
            for (int x = in.left(); x <= in.right(); ++x)
                n += 255 - qGray(Picture.pixel(x, y));
        return n;
    };
    // The first column's cell of the row shown at Row as painted now, against the mark drawn
    // alone in a cell of its height: empty when they agree.
    const auto differs = [&](int Row, bool Printed) {
        const QImage shot = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // the rows above the current one are one line high, the current one may be more
        const int current = grid->DataLink->ActiveRecord();
        const int height = Row == current ? grid->CurrentRowHeight() : grid->RowHeight();
        const int top = grid->PaintedTitleHeight() + Row * grid->RowHeight() +
                        (Row > current ? grid->CurrentRowHeight() - grid->RowHeight() : 0);
        const int shown =
            ink(shot, QRect(grid->ColumnLeft(0) + 1, top + 1, grid->Columns()[0]->Width() - 1, height - 2));
        const auto alone = [&](bool Mark) {
            QImage box(grid->Columns()[0]->Width() + 1, height, QImage::Format_RGB32);
            box.fill(Qt::white);
            QPainter p(&box);
            DrawPrintedMark(p, box.rect(), Mark);
            p.end();
            return ink(box, box.rect());
        };
        const int expected = alone(Printed), other = alone(!Printed);
        // nearer the mark asked for than the other one, and near it
        const bool agrees = qAbs(shown - expected) * 4 < qAbs(other - expected);
        return agrees ? QString()
                      : QStringLiteral("%1 shown, %2 expected, %3 the other")
                            .arg(shown)
                            .arg(expected)
                            .arg(other);
    };
    const int newest = grid->DataLink->ActiveRecord();
    QVERIFY(newest >= 1);
    QCOMPARE(differs(newest - 1, false), QString());
    QCOMPARE(differs(newest, true), QString());
    // The note not printed made current: its box stays empty.
    list->Prior();
    Operator::Settle(50);
    QCOMPARE(Key(list), plain);
    QCOMPARE(differs(grid->DataLink->ActiveRecord(), false), QString());
    QCOMPARE(differs(grid->DataLink->ActiveRecord() + 1, true), QString());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

OPERATOR_TEST_MAIN(TestListsOrder)
#include "tst_lists_order.moc"
