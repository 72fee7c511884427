#include "tests/operator/GestureSteps.h"
#include "tests/operator/SalesSteps.h"
#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "documents/lineentry/EntryEdits.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QtTest>

#include <functional>

// Lines typed one after the other on a document's entry row, as the operator types a delivery:
// the reference, the quantity (and the price, the cost) each with Enter, and the next reference
// at once, without F4. Each line is stored, and while it is written the keys stay on the row
// (the row's controls hide and show again under them: the header's edits and buttons, whose
// leaving has effects of its own, are never passed through) and end in the new-line row's
// search, where the next reference is typed. Then the first line corrected with the mouse: a
// click on its cell gives the keys to the editor laid there, and a click on the other line
// writes what was typed, as Enter would. F4 reaches the new line's search from the header's
// boxes too.
class TestEntryRowKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void linesTypedOneAfterTheOther_data();
    void linesTypedOneAfterTheOther();
    void storedLineTypedOverThenLeft_data();
    void storedLineTypedOverThenLeft();
    void refusedWhenLeftByAClick_data();
    void refusedWhenLeftByAClick();
    void escapeGivesTheStoredLineBack_data();
    void escapeGivesTheStoredLineBack();
    void newLineFromAHeaderBox_data();
    void newLineFromAHeaderBox();
    void emptySearchEntered_data();
    void emptySearchEntered();
    void storedDiscountShownAsItsCell();
    // Last: its lines take from the stock the refusals above count on.
    void linesTypedAhead_data();
    void linesTypedAhead();
};

namespace
{

// Count of the lines of Product in Table and the total of their Field.
QPair<int, double> LinesOf(const QString &Table, int Product, const QString &Field = QStringLiteral("QTE"))
{
    const QList<QVariantList> r =
        Operator::Rows(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(%3), 0) FROM %1 WHERE PRODUIT=%2")
                           .arg(Table)
                           .arg(Product)
                           .arg(Field));
    return r.isEmpty() ? qMakePair(-1, 0.0) : qMakePair(r[0][0].toInt(), r[0][1].toDouble());
}

// The supplier chosen in the header's list by typing the start of his name, after the number
// as proposed.
bool SupplierChosen(QWidget *Window, const QString &List)
{
    auto *combo = Operator::Shown<QComboBox>(List, Window);
    if (!combo)
        return false;
    Operator::Key(Qt::Key_Return);
    Operator::FocusOn(combo); // the click drops the list down
    Operator::Type(QStringLiteral("Bra"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    return combo->currentIndex() >= 0 && !combo->currentText().isEmpty();
}

// A new document in the window of Class, opened from the ribbon's Page: "Nouveau", then its
// party (Party: "customer", "supplier:<list>" or nothing). The window, or nullptr.
QWidget *Started(const QString &Page, const QString &Button, const QString &Class, const QString &Party)
{
    Operator::ClearMessages();
    if (Page == QLatin1String("Documents de vente")) {
        SalesSteps::OpenSalesWindow(Button, Class);
        if (QTest::currentTestFailed())
            return nullptr;
    } else if (!Operator::Ribbon(Page, Button) || !Operator::WaitForWindow(Class)) {
        return nullptr;
    }
    QWidget *w = Operator::ActiveWindow();
    Operator::Settle(100);
    Operator::MainWindowActive();
    if (!Operator::ClickButton(QStringLiteral("Nouveau")))
        return nullptr;
    Operator::Settle(100);
    if (Party == QLatin1String("customer")) {
        auto *customer = Operator::Shown<QLineEdit>(QStringLiteral("rxClient"), w);
        if (!customer || !Operator::FocusOn(customer))
            return nullptr;
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QStringLiteral("CL0002"));
        Operator::Settle(50);
    } else if (Party.startsWith(QLatin1String("supplier:"))) {
        if (!SupplierChosen(w, Party.section(QLatin1Char(':'), 1)))
            return nullptr;
    }
    return w;
}

// Started, then the keys on its entry row's search (F4, or a click into it on a document saved
// first). The search, or nullptr.
QLineEdit *Begin(const QString &Page, const QString &Button, const QString &Class, const QString &Party,
                 const QString &Search, bool SavedFirst)
{
    QWidget *w = Started(Page, Button, Class, Party);
    if (!w)
        return nullptr;
    if (SavedFirst) {
        if (!Operator::ClickButton(QStringLiteral("Valider")))
            return nullptr;
        Operator::Settle(100);
        Operator::MainWindowActive();
        auto *search = Operator::Shown<QLineEdit>(Search, w);
        return search && Operator::FocusOn(search) ? search : nullptr;
    }
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    return Operator::Shown<QLineEdit>(Search, w);
}

// The line grid the entry row lies over.
QWidget *GridOf(QWidget *Search)
{
    for (QWidget *w = Search->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<QAbstractScrollArea *>(w))
            return w;
    return nullptr;
}

// A document editor, where it opens and how its lines are typed.
struct Editor {
    const char *Name;
    QString Page;
    const char *Button, *Window;
    // What a new document needs before its lines: "customer", "supplier:<list>" or nothing.
    const char *Party;
    const char *Search;
    // A return or a credit note is saved before its lines, which are typed from a click into the
    // search.
    bool SavedFirst;
    const char *Table;
    // A line from the search: %r the reference, %q the quantity, %p the price, %c the cost,
    // each then Enter; "Enter" alone; "to:Name" Enter until the keys are there. The last key
    // confirms the line.
    QStringList Keys;
    bool Priced; // the lines show their price, typed over like the quantity
    // The row's lists between the reference and the quantity ("to:QteEdit"), each passed by Enter.
    int Lists = 1;
};

const QList<Editor> &Editors()
{
    const QString sales = QStringLiteral("Documents de vente");
    const QString purchases = QStringLiteral("Documents d'achat");
    const QString stock = QStringLiteral("Stock");
    // The price proposed is kept: Enter on it records the line.
    const QStringList priced = {QStringLiteral("%r"), QStringLiteral("%q"), QStringLiteral("Enter")};
    const QStringList costed = {QStringLiteral("%r"), QStringLiteral("%q"), QStringLiteral("%p"),
                                QStringLiteral("%c")};
    const QStringList bought = {QStringLiteral("%r"), QStringLiteral("%q"), QStringLiteral("%p")};
    // The receipts ask for the depot first.
    const QStringList received = {QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q"),
                                  QStringLiteral("%p")};
    const QStringList moved = {QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q")};
    static const QList<Editor> editors = {
        {"invoice", sales, "Factures", "TFactureF", "customer", "rxRef", false, "DETAILBL", priced, true},
        {"delivery note", sales, "Bon de livraison", "TBLF", "customer", "rxRef", false, "DETAILBL", priced,
         true},
        {"customer order", sales, "Bon de commande", "TBCCF", "customer", "rxRef", false, "DETAILSBCC",
         priced, true},
        {"quote", sales, "Devis et Proformas", "TFDevis", "customer", "rxRef", false, "DETAILSDEVIS", priced,
         true},
        {"customer return", sales, "Retours clients", "TRLF", "customer", "rxRef", true, "DETAILSRL", costed,
         true},
        {"credit note", sales, "Avoirs clients", "TAvoirsF", "customer", "rxRef", true, "DETAILSRL", costed,
         true},
        {"goods receipt", purchases, "Bon d'entrée", "TBE", "supplier:TiersCode", "rxREF", false, "DETAILSBR",
         received, true},
        {"purchase invoice", purchases, "Facture d'achat", "TFactureAchatF", "supplier:TiersCode", "rxREF",
         false, "DETAILSBR", received, true},
        {"supplier order", purchases, "Bon de commande", "TBCFF", "supplier:Fournisseur", "rxRef", false,
         "DETAILSBCF", bought, true},
        {"issue note", stock, "Bons de sortie", "TBonDeSortie", "", "eREF", false, "DETAILSBS", moved, false,
         2},
        {"transfer out", stock, "Cessions faites", "TBonDeCessionF", "", "eREF", false, "DETAILSCF", moved,
         false, 0},
        {"write-off", stock, "PV de sortie", "TPV_F", "", "eREF", false, "DETAILSPV", moved, false},
    };
    return editors;
}

const Editor *EditorNamed(const QString &Name)
{
    for (const Editor &e : Editors())
        if (Name == QLatin1String(e.Name))
            return &e;
    return nullptr;
}

// A new document begun in E's window, the keys on its entry row's search. The search (its
// line grid into Grid), or nullptr.
QLineEdit *Begin(const Editor &E, TProGrid *&Grid)
{
    QLineEdit *search = Begin(E.Page, QString::fromUtf8(E.Button), QString::fromLatin1(E.Window),
                              QString::fromLatin1(E.Party), QString::fromLatin1(E.Search), E.SavedFirst);
    Grid = search ? qobject_cast<TProGrid *>(GridOf(search)) : nullptr;
    return Grid ? search : nullptr;
}

// A line as the tests type it: its reference, its product, its quantity and its price.
struct Line {
    const char *Ref;
    int Product;
    const char *Quantity, *Price;
};

// Where the program stands, for a failure's message: the window on screen and what it said.
QString Where()
{
    return Operator::ActiveClass() + QLatin1Char(' ') + Operator::Messages().join(QLatin1Char('|'));
}

// One line typed from the new-line row's search as Keys say, with Ref, Quantity and Price;
// BeforeLast runs before the key that confirms it.
void TypeLine(const QStringList &Keys, const char *Ref, const char *Quantity, const char *Price,
              const std::function<void()> &BeforeLast = {})
{
    for (int k = 0; k < Keys.size(); ++k) {
        const QString &key = Keys.at(k);
        if (key.startsWith(QLatin1String("to:"))) {
            for (int i = 0; i < 4 && Operator::FocusName() != key.mid(3); ++i)
                Operator::Key(Qt::Key_Return);
            QVERIFY2(Operator::FocusName() == key.mid(3), qPrintable(Operator::FocusName()));
            continue;
        }
        if (key == QLatin1String("%r"))
            Operator::Type(QLatin1String(Ref));
        else if (key == QLatin1String("%q"))
            Operator::Type(QLatin1String(Quantity));
        else if (key == QLatin1String("%p"))
            Operator::Type(QLatin1String(Price));
        else if (key == QLatin1String("%c"))
            Operator::Type(QStringLiteral("1"));
        if (k == Keys.size() - 1 && BeforeLast)
            BeforeLast();
        Operator::Key(Qt::Key_Return);
        Operator::Settle(30);
    }
    Operator::Settle(100);
}

// A click on the row of Grid showing Product, in Column. Where it stands is read without moving
// the cursor: a move would let the window show the current line again, over what was typed on it.
bool ClickLineOf(TProGrid *Grid, int Product, int Column)
{
    const TDataSet *d = Grid->DataSource()->DataSet();
    const TField *product = d->FieldByName(QStringLiteral("PRODUIT"));
    for (int row = 0; row < d->RecordCount(); ++row)
        if (d->valueAt(row, product).toInt() == Product) {
            Operator::Click(Grid->viewport(), Operator::CellPoint(Grid, row, Column));
            Operator::Settle(50);
            return true;
        }
    return false;
}

} // namespace

void TestEntryRowKeys::initTestCase()
{
    // The depots, units and production modules on, as in a company that transfers goods.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 322)")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestEntryRowKeys::linesTypedOneAfterTheOther_data()
{
    QTest::addColumn<QString>("editor");
    // The cell of the first line then corrected with the mouse (its field).
    QTest::addColumn<QString>("cell");
    for (const Editor &e : Editors())
        for (const char *cell : {"QTE", "PUHT"}) {
            if (!e.Priced && QByteArray(cell) == "PUHT")
                continue;
            const char *what = QByteArray(cell) == "QTE" ? "quantity" : "price";
            QTest::addRow("%s, %s", e.Name, what) << QString::fromLatin1(e.Name) << QString::fromLatin1(cell);
        }
}

void TestEntryRowKeys::linesTypedOneAfterTheOther()
{
    QFETCH(QString, editor);
    QFETCH(QString, cell);
    const Editor *e = EditorNamed(editor);
    QVERIFY(e);
    const QString table = QString::fromLatin1(e->Table);
    const Line lines[] = {{"BIERE25", 6, "2", "4"}, {"COCA33", 4, "3", "2"}};
    QList<QPair<int, double>> before, cellsBefore;
    for (const Line &l : lines) {
        before << LinesOf(table, l.Product);
        cellsBefore << LinesOf(table, l.Product, cell);
    }

    TProGrid *grid = nullptr;
    QLineEdit *ref = Begin(*e, grid);
    QVERIFY2(ref, qPrintable(Where()));
    QVERIFY2(Operator::Focus() == ref, qPrintable(Operator::FocusName()));

    // Every control the keys go to while the confirming key is handled (watched as long as this
    // function runs).
    QStringList passedThrough;
    QObject watching;
    connect(qApp, &QApplication::focusChanged, &watching, [&passedThrough, grid](QWidget *, QWidget *Now) {
        if (Now && !grid->isAncestorOf(Now))
            passedThrough << Now->objectName() + QLatin1Char(':') +
                                 QLatin1String(Now->metaObject()->className());
    });
    for (const Line &l : lines) {
        TypeLine(e->Keys, l.Ref, l.Quantity, l.Price, [&passedThrough] { passedThrough.clear(); });
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
        QVERIFY2(passedThrough.isEmpty(),
                 qPrintable(l.Ref + QStringLiteral(": ") + passedThrough.join(QLatin1Char(' '))));
        QVERIFY2(ref->isVisible(), l.Ref);
        QVERIFY2(Operator::Focus() == ref, qPrintable(l.Ref + QStringLiteral(": ") + Operator::FocusName()));
        QVERIFY2(ref->text().isEmpty(), qPrintable(ref->text()));
    }
    for (int i = 0; i < 2; ++i)
        QCOMPARE(LinesOf(table, lines[i].Product),
                 qMakePair(before[i].first + 1, before[i].second + QByteArray(lines[i].Quantity).toDouble()));

    // The first line's cell clicked, 5 typed there, then a click on the other line.
    const QList<QPair<int, double>> typed = {LinesOf(table, lines[0].Product, cell),
                                             LinesOf(table, lines[1].Product, cell)};
    const int column = grid->ColumnIndex(cell);
    QVERIFY2(column >= 0, qPrintable(cell));
    QVERIFY(ClickLineOf(grid, lines[0].Product, column));
    auto *typedInto = qobject_cast<QLineEdit *>(Operator::Focus());
    QVERIFY2(typedInto && grid->viewport()->isAncestorOf(typedInto), qPrintable(Operator::FocusName()));
    Operator::Type(QStringLiteral("5"));
    QVERIFY(ClickLineOf(grid, lines[1].Product, 0));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(LinesOf(table, lines[0].Product, cell), qMakePair(typed[0].first, cellsBefore[0].second + 5));
    QCOMPARE(LinesOf(table, lines[1].Product, cell), typed[1]);
    // Nothing else of the lines changed with it.
    if (cell != QLatin1String("QTE"))
        QCOMPARE(LinesOf(table, lines[0].Product),
                 qMakePair(before[0].first + 1, before[0].second + QByteArray(lines[0].Quantity).toDouble()));
}

// Three lines typed in one run, faster than the program writes them (a busy workstation): every
// key reaches the program while it still works on the keys before, and each line is stored as
// typed, in order, with its own quantity.
void TestEntryRowKeys::linesTypedAhead_data()
{
    QTest::addColumn<QString>("editor");
    // The run begins in the new document's customer code, F4 then takes it to the lines.
    QTest::addColumn<bool>("fromCustomer");
    for (const Editor &e : Editors()) {
        QTest::newRow(e.Name) << QString::fromLatin1(e.Name) << false;
        if (QByteArray(e.Party) == "customer" && !e.SavedFirst)
            QTest::addRow("%s, from the customer", e.Name) << QString::fromLatin1(e.Name) << true;
    }
}

void TestEntryRowKeys::linesTypedAhead()
{
    QFETCH(QString, editor);
    QFETCH(bool, fromCustomer);
    const Editor *e = EditorNamed(editor);
    QVERIFY(e);
    const QString table = QString::fromLatin1(e->Table);
    const Line lines[] = {{"BIERE25", 6, "2", "4"}, {"COCA33", 4, "12", "2"}, {"ORANGINA", 5, "3", "5"}};
    QList<QPair<int, double>> before;
    for (const Line &l : lines)
        before << LinesOf(table, l.Product);
    GestureSteps::CloseWindows();
    TProGrid *grid = nullptr;
    QLineEdit *ref = nullptr;
    QLineEdit *customer = nullptr;
    QString run;
    if (fromCustomer) {
        QWidget *w =
            Started(e->Page, QString::fromUtf8(e->Button), QString::fromLatin1(e->Window), QString());
        QVERIFY2(w, qPrintable(Where()));
        customer = Operator::Shown<QLineEdit>(QStringLiteral("rxClient"), w);
        QVERIFY(customer && Operator::FocusOn(customer));
        ref = Operator::Shown<QLineEdit>(QString::fromLatin1(e->Search), w);
        if (!ref) // laid over the lines once F4 asks for them
            ref = w->findChild<QLineEdit *>(QString::fromLatin1(e->Search));
        QVERIFY(ref);
        run = QStringLiteral("{Ctrl+A}CL0002\r{F4}");
    } else {
        ref = Begin(*e, grid);
        QVERIFY2(ref, qPrintable(Where()));
    }

    for (const Line &l : lines)
        for (const QString &key : e->Keys) {
            if (key == QLatin1String("%r"))
                run += QLatin1String(l.Ref);
            else if (key == QLatin1String("%q"))
                run += QLatin1String(l.Quantity);
            else if (key == QLatin1String("%p"))
                run += QLatin1String(l.Price);
            else if (key == QLatin1String("%c"))
                run += QLatin1Char('1');
            if (key.startsWith(QLatin1String("to:")))
                run += QString(e->Lists, QLatin1Char('\r'));
            else
                run += QLatin1Char('\r');
        }
    QVERIFY(Operator::TypeAhead(run));
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    for (int i = 0; i < 3; ++i)
        QVERIFY2(
            LinesOf(table, lines[i].Product) ==
                qMakePair(before[i].first + 1, before[i].second + QByteArray(lines[i].Quantity).toDouble()),
            qPrintable(QStringLiteral("%1: %2 lines, %3")
                           .arg(QLatin1String(lines[i].Ref))
                           .arg(LinesOf(table, lines[i].Product).first - before[i].first)
                           .arg(LinesOf(table, lines[i].Product).second - before[i].second)));
    QVERIFY2(Operator::Focus() == ref, qPrintable(Operator::FocusName()));
    QVERIFY2(ref->text().isEmpty(), qPrintable(ref->text()));
    if (customer)
        QCOMPARE(customer->text(), QStringLiteral("CL0002"));
}

// A stored line's quantity typed over after a click on its cell, then the document left without
// Enter: a click on another cell of the line then on another row, "Nouveau", another window's tab
// (the line holds it while that tab is shown; back, then the tab closed), the tab closed, the
// program closed (its copy question answered "Annuler"). The line holds what was typed, as Enter
// would have written it.
void TestEntryRowKeys::storedLineTypedOverThenLeft_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("gesture");
    for (const char *editor : {"delivery note", "customer return", "goods receipt", "issue note"})
        for (const char *gesture : {"other cell", "Nouveau", "other tab", "tab closed", "quit"})
            QTest::addRow("%s, %s", editor, gesture)
                << QString::fromLatin1(editor) << QString::fromLatin1(gesture);
}

void TestEntryRowKeys::storedLineTypedOverThenLeft()
{
    QFETCH(QString, editor);
    QFETCH(QString, gesture);
    const Editor *e = EditorNamed(editor);
    QVERIFY(e);
    const QString table = QString::fromLatin1(e->Table);
    const int product = 6;
    GestureSteps::CloseWindows();
    const QPair<int, double> before = LinesOf(table, product);
    TProGrid *grid = nullptr;
    QLineEdit *ref = Begin(*e, grid);
    QVERIFY2(ref, qPrintable(Where()));
    TypeLine(e->Keys, "BIERE25", "2", "4");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(LinesOf(table, product), qMakePair(before.first + 1, before.second + 2));

    QVERIFY(ClickLineOf(grid, product, grid->ColumnIndex(QStringLiteral("QTE"))));
    Operator::Type(QStringLiteral("5"));
    if (gesture == QLatin1String("other cell")) {
        // The line's reference, which no editor covers, then the document's last row.
        QVERIFY(ClickLineOf(grid, product, 0));
        const TDataSet *lines = grid->DataSource()->DataSet();
        Operator::Click(grid->viewport(), Operator::CellPoint(grid, lines->RecordCount() - 1, 0));
        Operator::Settle(100);
    } else if (gesture == QLatin1String("Nouveau")) {
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        Operator::Settle(100);
    } else if (gesture == QLatin1String("other tab")) {
        QVERIFY(GestureSteps::AnotherWindow(QString::fromLatin1(e->Window)));
        QCOMPARE(Operator::Messages(), QStringList());
        QCOMPARE(LinesOf(table, product), qMakePair(before.first + 1, before.second + 5));
        QVERIFY(GestureSteps::BackToTab(QString::fromLatin1(e->Window)));
        GestureSteps::CloseWindows();
    } else if (gesture == QLatin1String("tab closed")) {
        GestureSteps::CloseWindows();
    } else if (gesture == QLatin1String("quit")) {
        GestureSteps::QuitCancelled();
    }
    QCOMPARE(GestureSteps::MessagesBesidesTheCopyQuestion(), QStringList());
    QCOMPARE(LinesOf(table, product), qMakePair(before.first + 1, before.second + 5));
}

// A stored line's quantity typed over beyond the stock where the company forbids negative
// stocks, then a click on the other line: the refusal shown, the line clicked not reached, the
// typing kept where it was typed, and nothing written to either line.
void TestEntryRowKeys::refusedWhenLeftByAClick_data()
{
    QTest::addColumn<QString>("editor");
    for (const char *editor : {"delivery note", "issue note"})
        QTest::newRow(editor) << QString::fromLatin1(editor);
}

void TestEntryRowKeys::refusedWhenLeftByAClick()
{
    QFETCH(QString, editor);
    const Editor *e = EditorNamed(editor);
    QVERIFY(e);
    const QString table = QString::fromLatin1(e->Table);
    GestureSteps::CloseWindows();
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET NEGATIFS=1")));
    const auto allowed =
        qScopeGuard([] { Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET NEGATIFS=0")); });
    const int products[] = {6, 4};
    const QPair<int, double> before[] = {LinesOf(table, products[0]), LinesOf(table, products[1])};
    TProGrid *grid = nullptr;
    QLineEdit *ref = Begin(*e, grid);
    QVERIFY2(ref, qPrintable(Where()));
    TypeLine(e->Keys, "BIERE25", "2", "4");
    TypeLine(e->Keys, "COCA33", "3", "2");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Operator::Messages(), QStringList());

    QVERIFY(ClickLineOf(grid, products[0], grid->ColumnIndex(QStringLiteral("QTE"))));
    Operator::Type(QStringLiteral("99999"));
    QVERIFY(ClickLineOf(grid, products[1], 0));
    Operator::Settle(100);
    Operator::MainWindowActive();
    QVERIFY2(Operator::Messages().join(QLatin1Char('|')).contains(QStringLiteral("Stock négatif.")),
             qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(grid->DataSource()->DataSet()->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), products[0]);
    auto *quantity = Operator::Shown<QLineEdit>(QStringLiteral("QteEdit"));
    QVERIFY(quantity);
    QCOMPARE(quantity->text(), QStringLiteral("99999"));
    QCOMPARE(LinesOf(table, products[0]), qMakePair(before[0].first + 1, before[0].second + 2));
    QCOMPARE(LinesOf(table, products[1]), qMakePair(before[1].first + 1, before[1].second + 3));
    // Escape gives the typing up: the window closes without a word.
    Operator::ClearMessages();
    QVERIFY(Operator::FocusOn(quantity));
    Operator::Key(Qt::Key_Escape);
    GestureSteps::CloseWindows();
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(LinesOf(table, products[0]), qMakePair(before[0].first + 1, before[0].second + 2));
}

// A stored line's quantity, price and discount typed over, then Esc: the line shows as it is
// stored again, and a click on another row goes there without a word, the line unchanged.
void TestEntryRowKeys::escapeGivesTheStoredLineBack_data()
{
    QTest::addColumn<QString>("editor");
    for (const char *editor : {"invoice", "delivery note", "customer order", "quote"})
        QTest::newRow(editor) << QString::fromLatin1(editor);
}

void TestEntryRowKeys::escapeGivesTheStoredLineBack()
{
    QFETCH(QString, editor);
    const Editor *e = EditorNamed(editor);
    QVERIFY(e);
    const QString table = QString::fromLatin1(e->Table);
    GestureSteps::CloseWindows();
    const int products[] = {6, 4};
    const QPair<int, double> before = LinesOf(table, products[0]);
    TProGrid *grid = nullptr;
    QLineEdit *ref = Begin(*e, grid);
    QVERIFY2(ref, qPrintable(Where()));
    TypeLine(e->Keys, "BIERE25", "2", "4");
    TypeLine(e->Keys, "COCA33", "3", "2");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Operator::Messages(), QStringList());
    auto *quantity = Operator::Shown<QLineEdit>(QStringLiteral("QteEdit"));
    auto *price = Operator::Shown<QLineEdit>(QStringLiteral("PUEdit"));
    QVERIFY(quantity && price);

    QVERIFY(ClickLineOf(grid, products[0], grid->ColumnIndex(QStringLiteral("QTE"))));
    const QString storedQuantity = quantity->text(), storedPrice = price->text();
    QVERIFY(Operator::FocusOn(quantity));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("7"));
    QVERIFY(Operator::FocusOn(price));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("9"));
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
    QCOMPARE(quantity->text(), storedQuantity);
    QCOMPARE(price->text(), storedPrice);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(quantity));
    // Nothing is left to confirm: the other line is reached at once.
    QVERIFY(ClickLineOf(grid, products[1], 0));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(grid->DataSource()->DataSet()->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), products[1]);
    QCOMPARE(LinesOf(table, products[0]), qMakePair(before.first + 1, before.second + 2));
    GestureSteps::CloseWindows();
}

// F4 in a list box or a date edit of the header, which would drop their own list or calendar
// down on it: the window's new line all the same, the keys on the new-line row's search.
void TestEntryRowKeys::newLineFromAHeaderBox_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("search");

    const QString sales = QStringLiteral("Documents de vente");
    const QString purchases = QStringLiteral("Documents d'achat");
    QTest::newRow("goods receipt, supplier") << purchases << "Bon d'entrée"
                                             << "TBE"
                                             << "supplier:TiersCode"
                                             << "TiersCode"
                                             << "rxREF";
    QTest::newRow("purchase invoice, date") << purchases << "Facture d'achat"
                                            << "TFactureAchatF"
                                            << "supplier:TiersCode"
                                            << "eDATE"
                                            << "rxREF";
    QTest::newRow("supplier order, supplier") << purchases << "Bon de commande"
                                              << "TBCFF"
                                              << "supplier:Fournisseur"
                                              << "Fournisseur"
                                              << "rxRef";
    QTest::newRow("delivery note, tariff") << sales << "Bon de livraison"
                                           << "TBLF"
                                           << "customer"
                                           << "eTarif"
                                           << "rxRef";
    QTest::newRow("invoice, nature") << sales << "Factures"
                                     << "TFactureF"
                                     << "customer"
                                     << "NatureFacture"
                                     << "rxRef";
}

void TestEntryRowKeys::newLineFromAHeaderBox()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, party);
    QFETCH(QString, box);
    QFETCH(QString, search);

    QWidget *w = Started(page, button, window, party);
    QVERIFY2(w, qPrintable(Operator::ActiveClass() + QLatin1Char(' ') +
                           Operator::Messages().join(QLatin1Char('|'))));
    auto *header = Operator::Shown<QWidget>(box, w);
    QVERIFY2(header, qPrintable(box));
    QVERIFY2(Operator::FocusOn(header), qPrintable(Operator::FocusName()));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QWidget *dropped = QApplication::activePopupWidget();
    if (dropped)
        dropped->close();
    QVERIFY2(!dropped, qPrintable(box + QStringLiteral(" dropped down")));
    auto *ref = Operator::Shown<QLineEdit>(search, w);
    QVERIFY(ref);
    QVERIFY2(Operator::Focus() == ref, qPrintable(Operator::FocusName()));
    QVERIFY2(ref->text().isEmpty(), qPrintable(ref->text()));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
}

// Enter in the new-line row's empty search once a line is stored: the keys go on to the
// quantity, and the row shows none of the stored line's values as the new line's; confirming it
// writes nothing.
void TestEntryRowKeys::emptySearchEntered_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("supplier order") << QStringLiteral("supplier order");
}

void TestEntryRowKeys::emptySearchEntered()
{
    QFETCH(QString, editor);
    const Editor *e = EditorNamed(editor);
    QVERIFY(e);
    const QString table = QString::fromLatin1(e->Table);
    const int product = 6;
    GestureSteps::CloseWindows();
    TProGrid *grid = nullptr;
    QLineEdit *ref = Begin(*e, grid);
    QVERIFY2(ref, qPrintable(Where()));
    const QPair<int, double> before = LinesOf(table, product);
    TypeLine(e->Keys, "BIERE25", "7", "4");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(LinesOf(table, product), qMakePair(before.first + 1, before.second + 7));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(ref));
    QVERIFY(ref->text().isEmpty());

    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    auto *quantity = Operator::Shown<QLineEdit>(QStringLiteral("QteEdit"));
    QVERIFY(quantity);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(quantity));
    for (const char *name : {"QteEdit", "PUEdit", "eRemise"}) {
        auto *edit = Operator::Shown<QLineEdit>(QLatin1String(name));
        QVERIFY2(edit, name);
        QVERIFY2(edit->text().isEmpty() || TypedNumber(edit) == 0,
                 qPrintable(QLatin1String(name) + QStringLiteral(": ") + edit->text()));
    }
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(LinesOf(table, product), qMakePair(before.first + 1, before.second + 7));
    QCOMPARE(Operator::Messages(), QStringList());
}

// A stored line's discount shows in the edit laid over its cell as the cell shows it (the
// rate's decimals), not with every digit the line holds; the line keeps its exact value while
// the operator leaves the text as shown, and takes what he types over it.
void TestEntryRowKeys::storedDiscountShownAsItsCell()
{
    GestureSteps::CloseWindows();
    const double exact = 11.5807759119861;
    TProGrid *grid = nullptr;
    QLineEdit *ref = Begin(*EditorNamed(QStringLiteral("delivery note")), grid);
    QVERIFY2(ref, qPrintable(Where()));
    // The discount typed with every digit on the new line.
    Operator::Enter(QStringLiteral("BIERE25"));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("2"));
    auto *discount = Operator::Shown<QLineEdit>(QStringLiteral("eRemise"));
    QVERIFY(discount && Operator::FocusOn(discount));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QLocale(QLocale::French).toString(exact, 'g', 15));
    Operator::Settle(100);
    Operator::Enter(QStringLiteral("COCA33"));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("3"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    // Clicked, shown as the cell shows it.
    const int column = grid->ColumnIndex(QStringLiteral("REMISE"));
    QVERIFY(column >= 0);
    QVERIFY(ClickLineOf(grid, 6, column));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(discount));
    const TDataSet *lines = grid->DataSource()->DataSet();
    const QString note = lines->FieldByName(QStringLiteral("BL"))->AsString();
    const auto stored = [&note] {
        return Operator::Value(
                   QStringLiteral("SELECT REMISE FROM DETAILBL WHERE PRODUIT=6 AND BL=%1").arg(note))
            .toDouble();
    };
    QVERIFY2(qAbs(stored() - exact) < 1e-12, qPrintable(QString::number(stored(), 'g', 17)));
    QCOMPARE(discount->text(), QStringLiteral("11,58"));
    QCOMPARE(lines->FieldByName(QStringLiteral("REMISE"))->DisplayText(), QStringLiteral("11,58\u00A0%"));
    // Left as shown: the line keeps its value, confirmed by Enter or left by a click alike.
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY(ClickLineOf(grid, 6, column));
    QVERIFY(ClickLineOf(grid, 4, 0));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QVERIFY2(qAbs(stored() - exact) < 1e-12, qPrintable(QString::number(stored(), 'g', 17)));
    // Typed over: the line takes what was typed.
    QVERIFY(ClickLineOf(grid, 6, column));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("12,5"));
    QVERIFY(ClickLineOf(grid, 4, 0));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(stored(), 12.5);
    GestureSteps::CloseWindows();
}

OPERATOR_TEST_MAIN(TestEntryRowKeys)
#include "tst_entry_row_keys.moc"
