#include "tests/support/Operator.h"
#include "tests/operator/EntrySteps.h"

#include "components/ProGrid.h"
#include "core/mainwindow/TMF.h"
#include "core/contracts/BusinessForm.h"
#include "documents/editor/DocumentEditor.h"

#include <QStackedWidget>
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QtMath>
#include <QtTest>

#include <functional>

// The stock documents as the operator handles their lines through the main window, one table
// whose rows are the windows: a stored line's quantity typed over and left by Tab then a click
// on another line is kept as Enter keeps it; a note deleted leaves the next one's editors on
// their rows; a quantity above the stock is refused where the company forbids negative stocks.
// The folder is read back after each step.
class TestStockGestures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void quantityKeptOnClickAway_data();
    void quantityKeptOnClickAway();
    void editorsOnTheirRowsAfterDeletion_data();
    void editorsOnTheirRowsAfterDeletion();
    void stockOutBeyondStock_data();
    void stockOutBeyondStock();
    void newInternalTransferListed();
};

namespace
{

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

using EntrySteps::Reactivate;

// A stock window: where it opens, what its document needs before its lines, how a line is typed
// and where its lines are stored.
struct StockWindow {
    const char *Name;
    const char *Page, *Button, *Class;
    // After "Nouveau": what makes the document ready for its lines (its party ...).
    std::function<bool(QWidget *Window)> Prepare;
    // A line typed from the new-line row: %r the reference, %q the quantity, %p a price or cost,
    // each followed by Enter; "to:Name" Enter until the focus is there; "click:Name" a click into
    // the row's control Name.
    QStringList Keys;
    const char *LinesTable, *DocumentColumn;
    bool TakesOut; // the document takes the goods out of the stock
    const char *Refs[2] = {"BIERE25", "COCA33"};
    int Products[2] = {6, 4};
};

bool NumberTaken(QWidget *)
{
    if (Operator::FocusName() != QLatin1String("NumFab"))
        return false;
    Operator::Key(Qt::Key_Return);
    return true;
}

const QStringList StockKeys = {QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q")};
const QStringList CostedKeys = {QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q"),
                                QStringLiteral("%p")};

const StockWindow Windows[] = {
    {"issue note", "Stock", "Bons de sortie", "TBonDeSortie", nullptr, StockKeys, "DETAILSBS", "BS", true},
    {"write-off", "Stock", "PV de sortie", "TPV_F", nullptr, StockKeys, "DETAILSPV", "PV", true},
    {"transfer out", "Stock", "Cessions faites", "TBonDeCessionF", nullptr, StockKeys, "DETAILSCF", "CF",
     true},
    {"reintegration", "Stock", "Bons de réintégration", "TFReintegration",
     [](QWidget *W) { return EntrySteps::TypedInto(W, "eStructure", QStringLiteral("Chan")); }, CostedKeys,
     "REINTEGRATIONS", "REINTEGRATION", false},
    {"internal transfer",
     "Documents d'achat",
     "Bon de dotation",
     "TDotation",
     [](QWidget *W) { return EntrySteps::TypedInto(W, "eDestination", QStringLiteral("ATE")); },
     {QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q"), QStringLiteral("%q"),
      QStringLiteral("%q"), QStringLiteral("%p")},
     "DETAILSDOTATION",
     "DOTATION",
     true},
    {"transfer received", "Stock", "Cessions reçues", "TCRF",
     [](QWidget *W) { return EntrySteps::TypedInto(W, "eUnit", QStringLiteral("Unité N")); }, CostedKeys,
     "DETAILSCR", "BE", false},
    {"production",
     "Stock",
     "Production",
     "TFabF",
     NumberTaken,
     {QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q"), QStringLiteral("%p")},
     "DETAILSFABRICATION",
     "FABRICATION",
     false,
     {"CROQUE", "NICOISE"},
     {7, 8}},
    {"packaging return",
     "Documents de vente",
     "Bon d'entrée",
     "TRetourEmballage",
     [](QWidget *W) { return EntrySteps::TypedInto(W, "eTiers", QStringLiteral("Cabinet")); },
     {QStringLiteral("click:rxD"), QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q")},
     "DETAILBEMBALLAGE",
     "BE",
     false,
     {"Casier", "Caisse"},
     {940, 941}},
};

const StockWindow &WindowNamed(const QString &Name)
{
    for (const StockWindow &w : Windows)
        if (Name == QLatin1String(w.Name))
            return w;
    return Windows[0];
}

// Types one line as Keys say, from the entry row's search.
bool TypeLine(const StockWindow &W, const QString &Ref, const QString &Quantity, const QString &Price)
{
    return EntrySteps::TypeKeys(W.Keys, Ref, Quantity, Price);
}

// The window on screen with a new document of its own.
struct Note {
    QWidget *Window = nullptr;
    TProGrid *Grid = nullptr;
    TDataSet *Lines = nullptr;
    TDataSet *Header = nullptr;
    const StockWindow *Kind = nullptr;

    QString Code() const { return Header->FieldByName(QStringLiteral("CODE"))->AsString(); }
    // The document's code, kept once it is stored (the list moves on once the tab is closed).
    QString Kept;
    // The stored product lines as "product;quantity", in the order of their product.
    QStringList Stored() const
    {
        QStringList out;
        for (const QVariantList &row :
             Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE FROM %1 WHERE %2=%3 AND PRODUIT<>0 AND "
                                           "PRODUIT<>2147483647 ORDER BY PRODUIT")
                                .arg(QLatin1String(Kind->LinesTable), QLatin1String(Kind->DocumentColumn),
                                     Kept.isEmpty() ? Code() : Kept)))
            out << QStringLiteral("%1;%2").arg(row.value(0).toInt()).arg(row.value(1).toDouble());
        return out;
    }
    int Current() const { return Lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(); }
    // The row of the grid (from 0) holding Product's line.
    int Row(int Product) const
    {
        const int at = Lines->RecNo();
        int row = -1, i = 0;
        Lines->DisableControls();
        for (Lines->First(); !Lines->Eof() && row < 0; Lines->Next(), ++i)
            if (Lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == Product)
                row = i;
        Lines->MoveBy(at - Lines->RecNo());
        Lines->EnableControls();
        return row;
    }
    bool Pick(int Product) const
    {
        return Operator::ClickRow(Grid, QStringLiteral("PRODUIT"), Product, 1) && Current() == Product;
    }
    QLineEdit *Quantity() const { return Operator::Shown<QLineEdit>(QStringLiteral("QteEdit"), Window); }
};

QString Line(int Product, double Quantity)
{
    return QStringLiteral("%1;%2").arg(Product).arg(Quantity);
}

// Two lines as Stored lists them, in the order of their product.
QStringList Lines(int First, double FirstQuantity, int Second, double SecondQuantity)
{
    QStringList l{Line(First, FirstQuantity), Line(Second, SecondQuantity)};
    if (First > Second)
        l.swapItemsAt(0, 1);
    return l;
}

// Opens the window from the ribbon, "Nouveau", the document prepared, F4.
Note Begin(const StockWindow &W)
{
    Note n;
    n.Kind = &W;
    QWidget *window = EntrySteps::NewDocumentOn(W.Page, W.Button, W.Class, W.Prepare);
    IDocumentForm *form = window ? DocumentFormOf(window) : nullptr;
    if (!form)
        return n;
    n.Lines = form->LinesDataSet();
    n.Header = form->HeaderDataSet();
    for (TProGrid *g : window->findChildren<TProGrid *>())
        if (g->isVisible() && g->DataSource() && g->DataSource()->DataSet() == n.Lines)
            n.Grid = g;
    n.Window = window;
    return n;
}

// The two lines of a note: 5 of the first product, 2 of the second.
bool TypeTwoLines(const Note &N)
{
    const StockWindow &w = *N.Kind;
    return TypeLine(w, QLatin1String(w.Refs[0]), QStringLiteral("5"), QStringLiteral("1")) &&
           TypeLine(w, QLatin1String(w.Refs[1]), QStringLiteral("2"), QStringLiteral("1"));
}

void CloseTab()
{
    Reactivate();
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

} // namespace

void TestStockGestures::initTestCase()
{
    // Production, the units and the depots are on, as the owner sets them; a unit hands goods
    // over, a building site takes them; the croque-monsieur and the salade niçoise have a
    // recipe; two returnable packaging items go back to the packaging depot.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 346)")));
    for (const char *sql :
         {"INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (700, 'U1', 'Unité Nord', 2)",
          "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (800, 'S1', 'Chantier', 8)",
          "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (901, 'D1', 'Dépôt Est', 3)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (940, 'CASIER', 'Casier 24', 2)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (941, 'CAISSE', 'Caisse 12', 2)",
          "UPDATE PARAMS SET DEPOTEMBALLAGE=901",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (7, 1, 'Recette')",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (7, 1, 1, 6, 1)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (8, 1, 'Recette')",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (8, 1, 1, 6, 1)"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    QVERIFY(Operator::SignIn());
    Reactivate();
}

void TestStockGestures::quantityKeptOnClickAway_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("tab"); // Tab pressed before the click
    for (const StockWindow &w : Windows) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Tab then a click").arg(QLatin1String(w.Name))))
            << QString::fromLatin1(w.Name) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, a click").arg(QLatin1String(w.Name))))
            << QString::fromLatin1(w.Name) << false;
    }
}

// The first line's quantity typed over (5 → 6), then the second line clicked: the 6 is stored
// as Enter stores it, the second line is current with its own quantity in the edit, and the
// first line reads 6 when clicked again.
void TestStockGestures::quantityKeptOnClickAway()
{
    QFETCH(QString, window);
    QFETCH(bool, tab);
    const StockWindow &w = WindowNamed(window);
    Operator::ClearMessages();
    Note n = Begin(w);
    QVERIFY(n.Window && n.Grid && n.Lines);
    QVERIFY(TypeTwoLines(n));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(n.Stored(), Lines(w.Products[0], 5, w.Products[1], 2));

    QVERIFY(n.Pick(w.Products[0]));
    // Where the second line is painted, read before typing (reading moves no line afterwards).
    const QPoint second = Operator::CellPoint(n.Grid, n.Row(w.Products[1]), 1);
    QLineEdit *qte = n.Quantity();
    QVERIFY(qte);
    QVERIFY(Operator::FocusOn(qte));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("6"));
    if (tab)
        Operator::Key(Qt::Key_Tab);
    Operator::Settle(50);
    Operator::Click(n.Grid->viewport(), second);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(n.Stored(), Lines(w.Products[0], 6, w.Products[1], 2));
    // The edit shows the line now current, not the typing of the one left.
    QCOMPARE(n.Quantity()->text(),
             QLocale().toString(n.Lines->FieldByName(QStringLiteral("QTE"))->AsFloat()));
    QVERIFY(n.Pick(w.Products[0]));
    QCOMPARE(n.Quantity()->text(), QStringLiteral("6"));
    n.Kept = n.Code();
    CloseTab();
    QCOMPARE(n.Stored(), Lines(w.Products[0], 6, w.Products[1], 2));
}

void TestStockGestures::editorsOnTheirRowsAfterDeletion_data()
{
    QTest::addColumn<QString>("window");
    for (const StockWindow &w : Windows)
        QTest::newRow(w.Name) << QString::fromLatin1(w.Name);
}

// A note with two lines, then another one deleted from the bar: the window shows the first note
// again, its entry row on its current line (the quantity edit over it, showing its quantity, no
// search of the new-line row); each line clicked shows its own, and a quantity typed there is
// stored on that line.
void TestStockGestures::editorsOnTheirRowsAfterDeletion()
{
    QFETCH(QString, window);
    const StockWindow &w = WindowNamed(window);
    Operator::ClearMessages();
    Note n = Begin(w);
    QVERIFY(n.Window && n.Grid && n.Lines);
    QVERIFY(TypeTwoLines(n));
    const QString kept = n.Code();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    if (w.Prepare)
        QVERIFY(w.Prepare(n.Window));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QVERIFY(TypeLine(w, QLatin1String(w.Refs[0]), QStringLiteral("3"), QStringLiteral("1")));
    const QString deleted = n.Code();
    QVERIFY(deleted != kept);
    Operator::Answer(QStringLiteral("upprimer"), 6);
    Operator::Answer(QStringLiteral("upprimer"), 6);
    Operator::MainWindowActive();
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprimer")));
    Operator::Settle(100);
    Reactivate();
    for (const QString &asked : Operator::Messages())
        QVERIFY2(asked.contains(QStringLiteral("upprimer")), qPrintable(Shown()));
    Operator::ClearMessages();
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=%3")
                                 .arg(QLatin1String(w.LinesTable), QLatin1String(w.DocumentColumn), deleted))
                 .toInt(),
             0);
    // Another note shown (the list stands on the one after the deleted note): the first one, by
    // its number, where the list holds others.
    if (n.Code() != kept)
        QVERIFY(n.Header->Locate(QStringLiteral("CODE"), kept.toInt()));
    Operator::Settle(50);
    QCOMPARE(n.Code(), kept);
    const auto onItsRow = [&n] {
        QLineEdit *qte = n.Quantity();
        if (!qte)
            return QStringLiteral("no quantity edit");
        const bool newRow = n.Current() == 2147483647;
        // Where the grid paints the current line, the edit lies.
        const QPoint cell = Operator::CellPoint(n.Grid, n.Lines->RecNo() - 1, 1);
        if (cell.y() < qte->geometry().top() || cell.y() > qte->geometry().bottom())
            return QStringLiteral("edit from %1 to %2, line at %3")
                .arg(qte->geometry().top())
                .arg(qte->geometry().bottom())
                .arg(cell.y());
        if (!newRow &&
            qte->text() != QLocale().toString(n.Lines->FieldByName(QStringLiteral("QTE"))->AsFloat()))
            return QStringLiteral("the edit reads %1 on a line of %2")
                .arg(qte->text(), n.Lines->FieldByName(QStringLiteral("QTE"))->AsString());
        for (const char *search : {"eREF", "eD", "rxRef", "rxD", "rxDesignation"})
            if (QWidget *s = Operator::Shown<QWidget>(QString::fromLatin1(search), n.Window);
                s && !newRow && n.Grid->isAncestorOf(s))
                return QStringLiteral("the search %1 shows on a stored line").arg(QLatin1String(search));
        return QString();
    };
    QCOMPARE(onItsRow(), QString());
    for (const int product : {w.Products[1], w.Products[0]}) {
        QVERIFY(n.Pick(product));
        QCOMPARE(onItsRow(), QString());
    }
    // Typed over and left for the other line, it is stored on the line it was typed on.
    const QPoint other = Operator::CellPoint(n.Grid, n.Row(w.Products[1]), 1);
    QVERIFY(Operator::FocusOn(n.Quantity()));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("7"));
    Operator::Click(n.Grid->viewport(), other);
    Operator::Settle(100);
    QCOMPARE(n.Stored(), Lines(w.Products[0], 7, w.Products[1], 2));
    CloseTab();
}

void TestStockGestures::stockOutBeyondStock_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("locked"); // the company forbids negative stocks
    for (const StockWindow &w : Windows) {
        if (!w.TakesOut)
            continue;
        QTest::newRow(qPrintable(QStringLiteral("%1, negative stocks forbidden").arg(QLatin1String(w.Name))))
            << QString::fromLatin1(w.Name) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, negative stocks allowed").arg(QLatin1String(w.Name))))
            << QString::fromLatin1(w.Name) << false;
    }
}

// 500 of a product that holds 47: with negative stocks forbidden in the company's options the
// line is refused with "Stock négatif.", nothing is written, the stock stays and the typing is
// kept on the row; with them allowed the line is taken, as the options say.
void TestStockGestures::stockOutBeyondStock()
{
    QFETCH(QString, window);
    QFETCH(bool, locked);
    const StockWindow &w = WindowNamed(window);
    const int product = w.Products[0];
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET NEGATIFS=%1").arg(locked ? 1 : 0)));
    const auto stockOf = [product] {
        return Operator::Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(product))
            .toDouble();
    };
    const double before = stockOf();
    // More than the stock by far, as 500 against 47.
    const int typed = qMax(0, qCeil(before)) + 453;
    Operator::ClearMessages();
    const Note n = Begin(w);
    QVERIFY(n.Window && n.Grid && n.Lines);
    QVERIFY(TypeLine(w, QLatin1String(w.Refs[0]), QString::number(typed), QStringLiteral("1")));
    const double after = stockOf();
    if (locked) {
        QVERIFY2(Shown().contains(QStringLiteral("Stock négatif.")), qPrintable(Shown()));
        QCOMPARE(n.Stored(), QStringList());
        QCOMPARE(after, before);
        QCOMPARE(n.Quantity()->text(), QString::number(typed));
        Operator::Key(Qt::Key_Escape);
    } else {
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QCOMPARE(n.Stored(), QStringList{Line(product, typed)});
        QCOMPARE(after, before - typed);
    }
    Operator::ClearMessages();
    CloseTab();
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET NEGATIFS=0")));
}

// A "Bon de dotation" typed with a line, then the list shown (Ctrl+F): the new note is listed
// last, by its number, and current, with its line under the list, without the window being opened again; a
// note without lines, stored by "Valider", is listed too.
void TestStockGestures::newInternalTransferListed()
{
    const StockWindow &w = WindowNamed(QStringLiteral("internal transfer"));
    Operator::ClearMessages();
    Note n = Begin(w);
    QVERIFY(n.Window && n.Grid && n.Lines);
    QVERIFY(TypeLine(w, QLatin1String(w.Refs[1]), QStringLiteral("3"), QStringLiteral("1")));
    const int first = n.Code().toInt();
    QVERIFY(first != 0);
    auto *editor = qobject_cast<TDocumentEditor *>(n.Window);
    QVERIFY(editor);
    const auto listed = [&n] {
        QList<int> codes;
        const int at = n.Header->RecNo();
        n.Header->DisableControls();
        for (n.Header->First(); !n.Header->Eof(); n.Header->Next())
            codes << n.Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
        n.Header->MoveBy(at - n.Header->RecNo());
        n.Header->EnableControls();
        return codes;
    };
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Operator::WaitFor([editor] { return editor->Pages->currentIndex() == 0; }));
    Operator::Settle(50);
    QCOMPARE(n.Code().toInt(), first);
    QCOMPARE(listed().last(), first);
    QCOMPARE(n.Stored(), QStringList{Line(w.Products[1], 3)});

    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QVERIFY(w.Prepare(n.Window));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int second = n.Code().toInt();
    QVERIFY(second != 0 && second != first);
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Operator::WaitFor([editor] { return editor->Pages->currentIndex() == 0; }));
    Operator::Settle(50);
    QCOMPARE(listed().mid(listed().size() - 2), (QList<int>{first, second}));
    CloseTab();
}

OPERATOR_TEST_MAIN(TestStockGestures)
#include "tst_stock_gestures.moc"
