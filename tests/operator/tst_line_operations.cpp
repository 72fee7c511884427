#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/qoButton.h"
#include "components/qoRich.h"
#include "components/Recherche.h"
#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "documents/editor/DocumentEditor.h"
#include "documents/editor/LineComment.h"
#include "documents/editor/LineOperations.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Statements.h"
#include "core/contracts/BusinessForm.h"
#include "sales/documents/SalesEditor.h"
#include "sales/returns/TRC.h"
#include "sales/returns/RL_Data.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

// The operations the document editors share on their lines, as the operator runs them on the
// demo folder: for each editor a new document with two lines typed by keys (BIERE25 2, COCA33
// 1), then one operation through its button, and the lines read back from the database. One
// table of (editor, operation) for the sales editors, whose documents go to "Cabinet Dr
// Lefèvre" (CL0002) at 100 and 50 (the returns and credit notes, whose window offers only the
// deletion of a line, type theirs with a cost); one for the purchase and stock editors, their
// documents to the demo's supplier or to no one.
class TestLineOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void operation_data();
    void operation();
    void lineOperation_data();
    void lineOperation();
    void oneTypedLineReadsItsPriceOnce_data();
    void oneTypedLineReadsItsPriceOnce();
    void oneTypedLineReadsWhatItProposesOnce_data();
    void oneTypedLineReadsWhatItProposesOnce();
    void refusedFirstLineStaysTyped_data();
    void refusedFirstLineStaysTyped();
};

namespace
{

struct Editor {
    const char *Name;
    const char *Button; // on the ribbon page "Documents de vente"
    const char *Class;
};

const Editor Editors[] = {
    {"note", "Bon de livraison", "TBLF"},  {"invoice", "Factures", "TFactureF"},
    {"order", "Bon de commande", "TBCCF"}, {"quote", "Devis et Proformas", "TFDevis"},
    {"return", "Retours clients", "TRLF"}, {"credit note", "Avoirs clients", "TAvoirsF"},
};

const Editor &EditorNamed(const QString &Name)
{
    for (const Editor &e : Editors)
        if (Name == QLatin1String(e.Name))
            return e;
    return Editors[0];
}

// The document on screen: its line grid and lines, and the query of its product lines as
// "product;quantity;price;discount" in the order shown.
struct Document {
    TProGrid *Grid = nullptr;
    TDataSet *Lines = nullptr;
    QString Sql;

    QStringList StoredLines() const
    {
        QStringList out;
        for (const QVariantList &row : Operator::Rows(Sql)) {
            QStringList values;
            for (const QVariant &v : row)
                values << QString::number(qRound64(v.toDouble() * 100) / 100.0, 'g', 12);
            out << values.join(QLatin1Char(';'));
        }
        return out;
    }
    int Product() const
    {
        return Lines->IsEmpty() ? 0 : Lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    }
};

Document DocumentOf(TSalesEditor *W)
{
    const TSalesDocumentData *frame = W->Frame();
    const TSalesDocumentKind &k = frame->Kind;
    return {W->LineGrid, frame->Lines,
            QStringLiteral("SELECT PRODUIT, QTE, PUHT, COALESCE(REMISE, 0) FROM %1 WHERE %2=%3 AND "
                           "PRODUIT<>0 AND %4<>2147483647 ORDER BY ITEM, %4")
                .arg(QLatin1String(k.LinesTable), QLatin1String(k.LineDocument),
                     frame->DocumentKey().toString(), QLatin1String(k.LineNumber))};
}

Document DocumentOf(TRC *W)
{
    return {W->GRL, W->Data->DetailsRL,
            QStringLiteral("SELECT PRODUIT, QTE, PUHT, COALESCE(REMISE, 0) FROM DETAILSRL WHERE RL=%1 AND "
                           "ID<>2147483647 ORDER BY ID")
                .arg(W->Data->DocumentCode())};
}

// The desktop gives the activation back to the main window when a dialog closes; the
// offscreen platform does not, and keys would reach no window.
void Reactivate()
{
    if (!QApplication::activeWindow() && !QApplication::activeModalWidget())
        QApplication::setActiveWindow(Operator::MainWindow());
    Operator::Settle(50);
}

// Opens the editor from the ribbon; a button that offers a menu for the document on screen
// ("Factures" on a delivery note) opens its plain window from the menu.
bool Open(const Editor &E)
{
    if (!Operator::Ribbon(QStringLiteral("Documents de vente"), QLatin1String(E.Button)))
        return false;
    Operator::Settle(100);
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        const QList<QAction *> items = menu->actions();
        QAction *plain = nullptr;
        for (QAction *a : items)
            if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Facturation"))
                plain = a;
        if (!plain)
            return false;
        Operator::Click(menu, menu->actionGeometry(plain).center());
    }
    return Operator::WaitForWindow(QLatin1String(E.Class));
}

// Types a line on the entry row: F4 (where the entry row is not waiting already), the
// reference, the quantity, the price and the cost where there is one.
void TypeLine(const QString &Ref, const QString &Quantity, const QString &Price,
              const QString &Cost = QString())
{
    if (Cost.isEmpty())
        Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    Operator::Enter(Ref);
    Operator::Enter(Quantity);
    Operator::Enter(Price);
    if (!Cost.isEmpty())
        Operator::Enter(Cost);
    Operator::Settle(50);
}

// Clicks the line of Product on the document's grid, as the operator picks a line.
bool PickLine(const Document &D, int Product)
{
    TDataSet *lines = D.Lines;
    QList<int> shown;
    const int current = lines->RecNo();
    lines->DisableControls();
    for (lines->First(); !lines->Eof(); lines->Next())
        shown << lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    lines->MoveBy(current - lines->RecNo());
    lines->EnableControls();
    const int row = shown.indexOf(Product);
    if (row < 0)
        return false;
    TProGrid *grid = D.Grid;
    int top = grid->PaintedTitleHeight();
    for (int r = 0; r < row; ++r)
        top += r == current - 1 ? grid->CurrentRowHeight() : grid->RowHeight();
    const int height = row == current - 1 ? grid->CurrentRowHeight() : grid->RowHeight();
    Operator::Click(grid->viewport(), QPoint(grid->ColumnLeft(1) + 8, top + height / 2));
    Operator::Settle(50);
    return D.Product() == Product;
}

// Answers the next dialog by typing Text into its first edit, then OK.
void AnswerWith(const QString &Text)
{
    Operator::OnDialog([Text](QWidget *d) {
        QWidget *edit = d->findChild<QDoubleSpinBox *>();
        if (!edit)
            edit = d->findChild<QLineEdit *>();
        if (!edit || !Operator::FocusOn(edit))
            return false;
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(Text);
        return Operator::ClickButton(QStringLiteral("OK"), d);
    });
}

double Cost(int Product, const TSalesDocumentData *Frame)
{
    const QDate day = Frame->Header->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date();
    return Operator::Value(
               QStringLiteral("SELECT CMUP FROM INPUTOUTPUT WHERE OPDATE='%1' AND PRODUIT=%2 AND LOT=0")
                   .arg(day.toString(Qt::ISODate))
                   .arg(Product))
        .toDouble();
}

// "Nouveau", then the customer's code typed over the one a new document proposes; the name
// the window shows then.
QString NewDocumentFor(QWidget *Window, const QString &Code)
{
    if (!Operator::ClickButton(QStringLiteral("Nouveau")))
        return QStringLiteral("(no new document)");
    Operator::Settle(100);
    auto *customer = Operator::Child<QLineEdit>(QStringLiteral("rxClient"), Window);
    if (!customer || !Operator::FocusOn(customer))
        return QStringLiteral("(no customer)");
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Code);
    Operator::Settle(50);
    const auto *name = Operator::Child<QLabel>(QStringLiteral("CustomerName"), Window);
    return name ? name->text() : QString();
}

// The sales editor of that name opened from the ribbon on a new document for "Cabinet Dr
// Lefèvre"; none when it did not open so.
TSalesEditor *NewSalesDocument(const QString &Editor)
{
    Operator::ClearMessages();
    if (!Open(EditorNamed(Editor)))
        return nullptr;
    auto *w = qobject_cast<TSalesEditor *>(Operator::ActiveWindow());
    if (!w || NewDocumentFor(w, QStringLiteral("CL0002")) != QStringLiteral("Cabinet Dr Lefèvre"))
        return nullptr;
    return w;
}

QString Shown(const QStringList &Messages)
{
    return Messages.join(QLatin1Char('\n'));
}

// ---- Purchase and stock editors ------------------------------------------------------------

// An editor of purchase or stock documents: where it opens, how a new document starts and
// how a line is typed on its entry row, where its lines are stored and which operations it
// offers ("moved up" where its lines keep an order).
struct LinedEditor {
    const char *Name;
    const char *Page, *Button, *Class;
    // After "Nouveau": what makes the document ready for its lines (its supplier ...).
    std::function<bool(QWidget *Window)> Prepare;
    // The search the operator clicks into for the first line; none: F4.
    const char *Search;
    // A line typed from the new-line row: %r the reference, %q the quantity, %p the price,
    // each followed by Enter; "Enter" alone; "to:Name" Enter until the focus is there.
    QStringList Keys;
    const char *Grid;
    const char *LinesTable, *DocumentColumn, *LineKey;
    bool Moves;
    const char *Question;
    // The two lines typed: references and their products (BIERE25 and COCA33 unless told).
    const char *Refs[2] = {"BIERE25", "COCA33"};
    int Products[2] = {6, 4};
};

// The supplier typed into an edit of the header: his name's start, or his code.
bool SupplierTypedInto(QWidget *Window, const char *Name, const QString &Text = QStringLiteral("Bra"))
{
    auto *name = Operator::Shown<QLineEdit>(QString::fromLatin1(Name), Window);
    if (!name || !Operator::FocusOn(name))
        return false;
    Operator::Enter(Text);
    Operator::Settle(50);
    return true;
}

// The production order's number as proposed.
bool NumberTaken(QWidget *)
{
    if (Operator::FocusName() != QLatin1String("NumFab"))
        return false;
    Operator::Key(Qt::Key_Return);
    return true;
}

bool SupplierChosenIn(QWidget *Window, const char *Name)
{
    auto *combo = Operator::Shown<QComboBox>(QString::fromLatin1(Name), Window);
    if (!combo)
        return false;
    Operator::Key(Qt::Key_Return); // the number as proposed
    Operator::FocusOn(combo);      // the click drops the list down
    Operator::Type(QStringLiteral("Bra"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    return combo->currentData().toInt() == 2001;
}

// The ceding unit of a received transfer, by its name's start.
bool UnitChosen(QWidget *Window)
{
    auto *unit = Operator::Shown<QComboBox>(QStringLiteral("eUnit"), Window);
    if (!unit || !Operator::FocusOn(unit))
        return false;
    Operator::Type(QStringLiteral("Unité N"));
    Operator::Settle(50);
    return unit->currentData().toInt() == 700;
}

const QStringList PurchaseKeys = {QStringLiteral("%r"), QStringLiteral("%q"), QStringLiteral("%p")};
const QStringList StockKeys = {QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q")};
const char *const Selected = "Êtes vous sûr de vouloir supprimer la ligne sélectionnée ?";
const char *const ThisLine = "Êtes vous sûr de vouloir supprimer cette ligne ?";

const LinedEditor LinedEditors[] = {
    {"receipt", "Documents d'achat", "Bon d'entrée", "TBE",
     [](QWidget *W) { return SupplierChosenIn(W, "TiersCode"); }, nullptr, PurchaseKeys, "GrilleBE",
     "DETAILSBR", "NBON", "NAUTO", true, Selected},
    {"purchase invoice", "Documents d'achat", "Facture d'achat", "TFactureAchatF",
     [](QWidget *W) { return SupplierChosenIn(W, "TiersCode"); }, nullptr, PurchaseKeys, "GrilleBE",
     "DETAILSBR", "NBON", "NAUTO", true, Selected},
    {"supplier order", "Documents d'achat", "Bon de commande", "TBCFF",
     [](QWidget *W) { return SupplierChosenIn(W, "Fournisseur"); }, nullptr, PurchaseKeys, "dProfGrid",
     "DETAILSBCF", "BC", "NAUTO", true, ThisLine},
    {"import file",
     "Documents d'achat",
     "Dossiers d'importation",
     "TBEI",
     [](QWidget *W) { return SupplierTypedInto(W, "eDenominationFournisseur", QStringLiteral("Brau")); },
     nullptr,
     {QStringLiteral("%r"), QStringLiteral("to:QteEdit"), QStringLiteral("%q"), QStringLiteral("%p"),
      QStringLiteral("Enter")},
     "DBRGrid",
     "DETAILSBEI",
     "BEI",
     "NL",
     true,
     Selected},
    // The return has no F4: the operator clicks into its search.
    {"supplier return", "Documents d'achat", "Retours fournisseurs", "TretoursF",
     [](QWidget *W) { return SupplierTypedInto(W, "eDENOMINATION"); }, "rxRef", PurchaseKeys, "rfGrid",
     "DETAILSRF", "RF", "LINE", false, ThisLine},
    {"issue note", "Stock", "Bons de sortie", "TBonDeSortie", nullptr, nullptr, StockKeys, "GrilleBS",
     "DETAILSBS", "BS", "LINE", true, Selected},
    {"transfer", "Stock", "Cessions faites", "TBonDeCessionF", nullptr, nullptr, StockKeys, "GrilleBS",
     "DETAILSCF", "CF", "LINE", true, Selected},
    {"write-off", "Stock", "PV de sortie", "TPV_F", nullptr, nullptr, StockKeys, "GrilleBS", "DETAILSPV",
     "PV", "LINE", true, Selected},
    {"transfer received", "Stock", "Cessions reçues", "TCRF", UnitChosen, nullptr, PurchaseKeys, "GrilleCR",
     "DETAILSCR", "BE", "NL", true, Selected},
    // The house's two dishes with a recipe (initTestCase), each made at a cost of 1.
    {"production order",
     "Stock",
     "Production",
     "TFabF",
     NumberTaken,
     "rxRef",
     PurchaseKeys,
     "LinesG",
     "DETAILSFABRICATION",
     "FABRICATION",
     "NL",
     false,
     Selected,
     {"CROQUE", "NICOISE"},
     {7, 8}},
};

// The column of a line's comment, where the editor's lines keep one.
QString NoteColumn(const LinedEditor &E)
{
    const QLatin1String table(E.LinesTable);
    if (table == QLatin1String("DETAILSBR") || table == QLatin1String("DETAILSBEI") ||
        table == QLatin1String("DETAILSCR"))
        return QStringLiteral("INFOSBE");
    return table == QLatin1String("DETAILSBCF") ? QStringLiteral("INFOSBCF") : QString();
}

const LinedEditor &LinedEditorNamed(const QString &Name)
{
    for (const LinedEditor &e : LinedEditors)
        if (Name == QLatin1String(e.Name))
            return e;
    return LinedEditors[0];
}

// Types one line as Keys say, from the entry row's search.
bool TypeLinedLine(const LinedEditor &E, const QString &Ref, const QString &Quantity, const QString &Price)
{
    for (const QString &k : E.Keys) {
        if (k.startsWith(QLatin1String("to:"))) {
            for (int i = 0; i < 4 && Operator::FocusName() != k.mid(3); ++i)
                Operator::Key(Qt::Key_Return);
            if (Operator::FocusName() != k.mid(3))
                return false;
            continue;
        }
        if (k == QLatin1String("%r"))
            Operator::Type(Ref);
        else if (k == QLatin1String("%q"))
            Operator::Type(Quantity);
        else if (k == QLatin1String("%p"))
            Operator::Type(Price);
        Operator::Key(Qt::Key_Return);
        Operator::Settle(30);
    }
    Operator::Settle(100);
    return true;
}

// The product lines stored for the document on screen, as "product;quantity" in the order shown.
QStringList LinesStored(const LinedEditor &E, IDocumentForm *Form)
{
    const QString sql =
        QStringLiteral("SELECT PRODUIT, QTE FROM %1 WHERE %2=%3 AND PRODUIT<>0 AND "
                       "PRODUIT<>2147483647 ORDER BY %4%5")
            .arg(QLatin1String(E.LinesTable), QLatin1String(E.DocumentColumn),
                 Form->HeaderDataSet()->FieldByName(QStringLiteral("CODE"))->AsString(),
                 E.Moves ? QStringLiteral("ITEM NULLS FIRST, ") : QString(), QLatin1String(E.LineKey));
    QStringList out;
    for (const QVariantList &row : Operator::Rows(sql))
        out << QStringLiteral("%1;%2").arg(row.value(0).toInt()).arg(row.value(1).toDouble());
    return out;
}

// Honey, kept by lot: lot M-001 holds 30 (initTestCase).
constexpr int Honey = 50;

// The next lot dialog answered: Number typed into its search and Enter, or cancelled (Escape)
// when Number is empty; Asked counts the dialogs answered.
void AnswerLot(const QString &Number, int *Asked)
{
    Operator::OnDialog([Number, Asked](QWidget *Dialog) {
        if (!Dialog->windowTitle().contains(QStringLiteral("lot"), Qt::CaseInsensitive))
            return false;
        ++*Asked;
        auto *search = Dialog->findChild<QLineEdit *>(QStringLiteral("eNUMERO"));
        if (Number.isEmpty() || !search || !Operator::FocusOn(search)) {
            Operator::Key(Qt::Key_Escape);
            return true;
        }
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(Number);
        Operator::Key(Qt::Key_Return);
        return true;
    });
}

// The editor opened from the ribbon on a new document ready for its lines, the keys on its entry
// row's search: its window, or nullptr.
QWidget *NewLinedDocument(const LinedEditor &E)
{
    Operator::ClearMessages();
    Reactivate();
    if (!Operator::Ribbon(QString::fromUtf8(E.Page), QString::fromUtf8(E.Button)) ||
        !Operator::WaitForWindow(QLatin1String(E.Class)))
        return nullptr;
    QWidget *window = Operator::ActiveWindow();
    if (!Operator::ClickButton(QStringLiteral("Nouveau")))
        return nullptr;
    Operator::Settle(100);
    if (E.Prepare && !E.Prepare(window))
        return nullptr;
    if (E.Search) {
        if (!Operator::FocusOn(Operator::Shown<QWidget>(QLatin1String(E.Search), window)))
            return nullptr;
    } else {
        Operator::Key(Qt::Key_F4);
    }
    Operator::Settle(50);
    return window;
}

} // namespace

void TestLineOperations::initTestCase()
{
    // Orangina is 5 % off from ten bottles. Production, import files and the units are on, as
    // the owner sets them in the company's options; a brewery abroad sells through import
    // files; the croque-monsieur and the salade niçoise have a recipe (a beer each, for the
    // test); honey is kept by lot.
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO REMISES (LINE, PX, QX, REMISE) VALUES (1, 5, 10, 5)")));
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 274)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, PRIX, TFX) "
                                          "VALUES (2002, -1, 'FR0002', 'Brauerei München', 1, 2)")));
    // A unit of the company that cedes goods to this one.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) "
                                          "VALUES (700, 'U1', 'Unité Nord', 2)")));
    for (const char *sql :
         {"INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT) VALUES (50, 'MIEL', 'Miel de "
          "lavande', 1, 5.5, 1)",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (50, 1, 'M-001', 0)",
          "EXECUTE PROCEDURE STOCK_MOVE(50, 1, NULL, CURRENT_DATE, 30, 4, 0)"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    for (const int dish : {7, 8}) {
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (%1, 1, 'Recette')")
                .arg(dish)));
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (%1, 1, 1, 6, 1)")
                .arg(dish)));
    }
    QVERIFY(Operator::SignIn());
    Reactivate();
}

void TestLineOperations::operation_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("operation");
    // The rows of one editor follow each other: each one opens it from the ribbon again.
    const QStringList shared = {QStringLiteral("typed"), QStringLiteral("moved up"),
                                QStringLiteral("commented"), QStringLiteral("deleted"),
                                QStringLiteral("prices -10 %")};
    for (const Editor &e : Editors) {
        // A return or a credit note offers only the deletion of a line.
        QStringList operations = QLatin1String(e.Class) == QLatin1String("TRLF") ||
                                         QLatin1String(e.Class) == QLatin1String("TAvoirsF")
                                     ? QStringList{QStringLiteral("typed"), QStringLiteral("deleted")}
                                     : shared;
        // Only delivery notes and invoices are priced from their costs, and only notes count
        // the quantity tiers.
        if (e.Name == QLatin1String("note") || e.Name == QLatin1String("invoice"))
            operations << QStringLiteral("margin 20 %");
        if (e.Name == QLatin1String("note"))
            operations << QStringLiteral("quantity tiers");
        if (e.Name == QLatin1String("order"))
            operations << QStringLiteral("inserted by buttons");
        for (const QString &op : operations)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(e.Name), op)))
                << QString::fromLatin1(e.Name) << op;
    }
}

void TestLineOperations::operation()
{
    QFETCH(QString, editor);
    QFETCH(QString, operation);
    Operator::ClearMessages();
    QVERIFY(Open(EditorNamed(editor)));
    QWidget *window = Operator::ActiveWindow();
    auto *w = qobject_cast<TSalesEditor *>(window);
    auto *r = qobject_cast<TRC *>(window);
    QVERIFY(w || r);
    QCOMPARE(NewDocumentFor(window, QStringLiteral("CL0002")), QStringLiteral("Cabinet Dr Lefèvre"));
    if (r) {
        // A return or a credit note is saved before its lines are typed, each with its cost.
        QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
        Operator::Settle(100);
        // The operator clicks into the entry row's search.
        QVERIFY(r->rxRef->isVisible());
        QVERIFY(Operator::FocusOn(r->rxRef));
        TypeLine(QStringLiteral("BIERE25"), QStringLiteral("2"), QStringLiteral("100"), QStringLiteral("1"));
        TypeLine(QStringLiteral("COCA33"), QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("1"));
    } else {
        TypeLine(QStringLiteral("BIERE25"), QStringLiteral("2"), QStringLiteral("100"));
        TypeLine(QStringLiteral("COCA33"), QStringLiteral("1"), QStringLiteral("50"));
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown(Operator::Messages())));
    const Document doc = w ? DocumentOf(w) : DocumentOf(r);
    QCOMPARE(doc.StoredLines(), (QStringList{"6;2;100;0", "4;1;50;0"}));
    TLineOperations *ops = w ? w->Operations : r->Operations;
    QVERIFY(ops);
    const QString windowClass = QString::fromLatin1(EditorNamed(editor).Class);

    if (operation == QLatin1String("typed")) {
        // No empty page left behind the tabs: the comments are the line's.
        if (w)
            QCOMPARE(w->Corps->tabText(w->Corps->indexOf(ops->Commentaires)), QStringLiteral("Commentaires"));
        return;
    }
    if (operation == QLatin1String("moved up")) {
        QVERIFY(PickLine(doc, 4));
        QVERIFY(Operator::ClickButton(QStringLiteral("Monter la ligne")));
        Operator::Settle(50);
        QCOMPARE(doc.StoredLines(), (QStringList{"4;1;50;0", "6;2;100;0"}));
        // The first line goes no higher.
        QCOMPARE(doc.Product(), 4);
        QVERIFY(Operator::ClickButton(QStringLiteral("Monter la ligne")));
        Operator::Settle(50);
        QCOMPARE(doc.StoredLines(), (QStringList{"4;1;50;0", "6;2;100;0"}));
    } else if (operation == QLatin1String("commented")) {
        QVERIFY(PickLine(doc, 6));
        QVERIFY(Operator::ClickButton(QStringLiteral("Informations complémentaires"), w->LineGrid));
        Operator::Settle(50);
        QCOMPARE(w->Corps->currentWidget(), static_cast<QWidget *>(ops->Commentaires));
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(ops->Commentaires->Infos));
        // The note is typed in the rich editor: its formatting toolbar floats over it, with
        // Save and Cancel.
        QVERIFY(RichControl && RichControl->isVisible());
        QVERIFY(RichControl->Enregistrer->isVisible() && RichControl->CancelBtn->isVisible());
        Operator::Type(QStringLiteral("Livrer avant midi"));
        QVERIFY(Operator::ClickButton(QStringLiteral("Enregistrer"), ops->Commentaires));
        Operator::Settle(50);
        QCOMPARE(w->Corps->currentIndex(), 0);
        const TSalesDocumentData *frame = w->Frame();
        const TSalesDocumentKind &k = frame->Kind;
        const QString note =
            Operator::Value(QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4 AND PRODUIT=6")
                                .arg(QLatin1String(k.LineNoteField), QLatin1String(k.LinesTable),
                                     QLatin1String(k.LineDocument), frame->DocumentKey().toString()))
                .toString();
        QVERIFY2(note.contains(QStringLiteral("Livrer avant midi")), qPrintable(note));
        // The comment is the line's own: the other line has none.
        QVERIFY(Operator::Value(QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4 AND PRODUIT=4")
                                    .arg(QLatin1String(k.LineNoteField), QLatin1String(k.LinesTable),
                                         QLatin1String(k.LineDocument), frame->DocumentKey().toString()))
                    .isNull());
    } else if (operation == QLatin1String("deleted")) {
        // Non keeps the line; Oui deletes it.
        QVERIFY(PickLine(doc, 4));
        Operator::Answer(QStringLiteral("supprimer"), 7);
        QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), doc.Grid));
        Operator::Settle(100);
        Reactivate();
        QCOMPARE(doc.StoredLines(), (QStringList{"6;2;100;0", "4;1;50;0"}));
        QVERIFY(PickLine(doc, 4));
        Operator::Answer(QStringLiteral("supprimer"), 6);
        QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), doc.Grid));
        Operator::Settle(100);
        Reactivate();
        const QString question = w ? QString::fromUtf8(w->Frame()->Kind.DeleteLineQuestion)
                                   : QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?");
        QCOMPARE(Operator::Messages(), (QStringList{question, question}));
        Operator::ClearMessages();
        QCOMPARE(doc.StoredLines(), (QStringList{"6;2;100;0"}));
    } else if (operation == QLatin1String("prices -10 %")) {
        // "Augmenter / réduire" opens on "Réduire".
        AnswerWith(QStringLiteral("10"));
        QVERIFY(Operator::ClickButton(QString::fromUtf8(
            editor == QLatin1String("note") || editor == QLatin1String("invoice") ? "+/- les prix (%)"
                                                                                  : "+/- les prix ")));
        Operator::Settle(100);
        Reactivate();
        QCOMPARE(doc.StoredLines(), (QStringList{"6;2;90;0", "4;1;45;0"}));
    } else if (operation == QLatin1String("margin 20 %")) {
        const double beer = Cost(6, w->Frame()), coca = Cost(4, w->Frame());
        // The lines moved the stock today: their products have a cost that day.
        QVERIFY(beer > 0 && coca > 0);
        AnswerWith(QStringLiteral("20"));
        QVERIFY(Operator::ClickButton(QStringLiteral("Affectation des marges")));
        Operator::Settle(100);
        Reactivate();
        auto priced = [](double Cost) {
            return QString::number(qRound64(Cost * 1.2 * 100) / 100.0, 'g', 12);
        };
        QCOMPARE(doc.StoredLines(), (QStringList{QStringLiteral("6;2;%1;0").arg(priced(beer)),
                                                 QStringLiteral("4;1;%1;0").arg(priced(coca))}));
    } else if (operation == QLatin1String("quantity tiers")) {
        // Below the first tier there is no discount; from ten bottles, the tier's.
        TypeLine(QStringLiteral("ORANGINA"), QStringLiteral("3"), QStringLiteral("10"));
        TypeLine(QStringLiteral("ORANGINA"), QStringLiteral("12"), QStringLiteral("10"));
        QCOMPARE(doc.StoredLines(), (QStringList{"6;2;100;0", "4;1;50;0", "5;3;10;0", "5;12;10;5"}));
    } else if (operation == QLatin1String("inserted by buttons")) {
        // "Insérer un commentaire (F5)" asks the comment, stored as a line of its own.
        Operator::OnDialog([](QWidget *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("eEdit"));
            if (!edit || !Operator::FocusOn(edit))
                return false;
            Operator::Type(QStringLiteral("Livrer le matin"));
            return Operator::ClickButton(QStringLiteral("OK"), d);
        });
        QVERIFY(Operator::ClickButton(QStringLiteral("Insérer un commentaire (F5)")));
        Operator::Settle(100);
        Reactivate();
        QCOMPARE(
            Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=0 AND "
                                           "INFOS='Livrer le matin'")
                                .arg(w->Frame()->DocumentKey().toString()))
                .toInt(),
            1);
        // "Insérer un produit (F4)" from a line: the new-product row, its search focused, and a
        // line typed there.
        QVERIFY(PickLine(doc, 6));
        QVERIFY(Operator::ClickButton(QStringLiteral("Insérer un produit (F4)")));
        Operator::Settle(50);
        QVERIFY(w->Frame()->IsNewProductRow());
        QVERIFY(Operator::Focus() == w->rxRef || Operator::Focus() == w->rxD);
        TypeLine(QStringLiteral("ORANGINA"), QStringLiteral("3"), QStringLiteral("10"));
        QCOMPARE(doc.StoredLines(), (QStringList{"6;2;100;0", "4;1;50;0", "5;3;10;0"}));
    } else {
        QFAIL(qPrintable(operation));
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown(Operator::Messages())));
    QCOMPARE(Operator::ActiveClass(), windowClass);
}

void TestLineOperations::lineOperation_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("operation");
    for (const LinedEditor &e : LinedEditors) {
        QStringList operations = {QStringLiteral("typed"), QStringLiteral("deleted")};
        if (e.Moves)
            operations.insert(1, QStringLiteral("moved up"));
        if (!NoteColumn(e).isEmpty())
            operations.insert(operations.size() - 1, QStringLiteral("commented"));
        for (const QString &op : std::as_const(operations))
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(e.Name), op)))
                << QString::fromLatin1(e.Name) << op;
    }
}

void TestLineOperations::lineOperation()
{
    QFETCH(QString, editor);
    QFETCH(QString, operation);
    const LinedEditor &e = LinedEditorNamed(editor);
    QWidget *window = NewLinedDocument(e);
    QVERIFY2(window, qPrintable(Operator::ActiveClass()));
    auto *grid = Operator::Shown<TProGrid>(QLatin1String(e.Grid), window);
    QVERIFY(grid);
    const bool made = QLatin1String(e.Class) == QLatin1String("TFabF");
    QVERIFY(TypeLinedLine(e, QLatin1String(e.Refs[0]), QStringLiteral("2"),
                          made ? QStringLiteral("1") : QStringLiteral("100")));
    QVERIFY(TypeLinedLine(e, QLatin1String(e.Refs[1]), QStringLiteral("1"),
                          made ? QStringLiteral("1") : QStringLiteral("50")));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown(Operator::Messages())));

    IDocumentForm *form = DocumentFormOf(window);
    QVERIFY(form);
    TDataSet *lines = form->LinesDataSet();
    const QString code = form->HeaderDataSet()->FieldByName(QStringLiteral("CODE"))->AsString();
    const auto stored = [&e, form] { return LinesStored(e, form); };
    const QString first = QStringLiteral("%1;2").arg(e.Products[0]),
                  second = QStringLiteral("%1;1").arg(e.Products[1]);
    QCOMPARE(stored(), (QStringList{first, second}));
    const auto pick = [&](int Product) {
        return Operator::ClickRow(grid, QStringLiteral("PRODUIT"), Product) &&
               lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == Product;
    };

    if (operation == QLatin1String("moved up")) {
        QVERIFY(pick(e.Products[1]));
        QVERIFY(Operator::ClickButton(QStringLiteral("Monter la ligne"), window));
        Operator::Settle(50);
        QCOMPARE(stored(), (QStringList{second, first}));
        // The line moved stays current; the first line goes no higher.
        QCOMPARE(lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), e.Products[1]);
        QVERIFY(Operator::ClickButton(QStringLiteral("Monter la ligne"), window));
        Operator::Settle(50);
        QCOMPARE(stored(), (QStringList{second, first}));
        // And back down under the other one.
        QVERIFY(Operator::ClickButton(QStringLiteral("Descendre la ligne"), window));
        Operator::Settle(50);
        QCOMPARE(stored(), (QStringList{first, second}));
    } else if (operation == QLatin1String("commented")) {
        QVERIFY(pick(e.Products[0]));
        // The comment page shared with the sales editors, its editor focused.
        auto *editorWindow = qobject_cast<TDocumentEditor *>(window);
        QVERIFY(editorWindow && editorWindow->Operations && editorWindow->Operations->Commentaires);
        TLineComment *page = editorWindow->Operations->Commentaires;
        QVERIFY(Operator::ClickButton(QStringLiteral("Informations complémentaires"), grid));
        Operator::Settle(50);
        QVERIFY(page->isVisible());
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(page->Infos));
        Operator::Type(QStringLiteral("Carton ouvert"));
        QVERIFY(Operator::ClickButton(QStringLiteral("Enregistrer"), page));
        Operator::Settle(100);
        const QString note =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4 AND PRODUIT=%5")
                .arg(NoteColumn(e), QLatin1String(e.LinesTable), QLatin1String(e.DocumentColumn), code);
        QVERIFY2(
            Operator::Value(note.arg(e.Products[0])).toString().contains(QStringLiteral("Carton ouvert")),
            qPrintable(Operator::Value(note.arg(e.Products[0])).toString()));
        // The comment is the line's own.
        QVERIFY(Operator::Value(note.arg(e.Products[1])).isNull());
        // Saved, the lines are shown again.
        QVERIFY(grid->isVisible());
    } else if (operation == QLatin1String("deleted")) {
        // Non keeps the line; Oui deletes it.
        QVERIFY(pick(e.Products[1]));
        Operator::Answer(QStringLiteral("supprimer"), 7);
        QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), grid));
        Operator::Settle(100);
        Reactivate();
        QCOMPARE(stored(), (QStringList{first, second}));
        QVERIFY(pick(e.Products[1]));
        Operator::Answer(QStringLiteral("supprimer"), 6);
        QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), grid));
        Operator::Settle(100);
        Reactivate();
        QCOMPARE(Operator::Messages(),
                 (QStringList{QString::fromUtf8(e.Question), QString::fromUtf8(e.Question)}));
        Operator::ClearMessages();
        QCOMPARE(stored(), (QStringList{first}));
    } else {
        QCOMPARE(operation, QStringLiteral("typed"));
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown(Operator::Messages())));
    QCOMPARE(Operator::ActiveClass(), QLatin1String(e.Class));
    // The tab closed, what is typed stays stored.
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// A line typed on a sales document reads the customer's price of its product once: the price
// the window proposed travels with the line, through the question about a zero price and the
// line confirmed again after "Oui".
void TestLineOperations::oneTypedLineReadsItsPriceOnce_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("price");
    for (const char *e : {"note", "invoice", "order", "quote"}) {
        QTest::addRow("%s, priced", e) << e << "100";
        QTest::addRow("%s, at no price", e) << e << "0";
    }
}

void TestLineOperations::oneTypedLineReadsItsPriceOnce()
{
    QFETCH(QString, editor);
    QFETCH(QString, price);
    TSalesEditor *w = NewSalesDocument(editor);
    QVERIFY(w);
    const qlonglong customer = w->Frame()->Header->FieldByName(QStringLiteral("CLIENT"))->AsInteger();
    const QString zero = QStringLiteral("Vous avez inséré un prix nul, continuer ?");
    if (price == QLatin1String("0"))
        Operator::Answer(zero, 6);
    // The tariff list shows the product's price at each tariff, for no customer: not the line's.
    QStringList reads;
    Statements::WatchValues([&reads, customer](const QString &Sql, const QVariantList &Values) {
        if (Sql.contains(QStringLiteral("GET_PRICE"), Qt::CaseInsensitive) &&
            Values.value(0).toLongLong() == customer)
            reads << Sql;
    });
    TypeLine(QStringLiteral("BIERE25"), QStringLiteral("2"), price);
    Statements::WatchValues({});
    QCOMPARE(Operator::Messages(), price == QLatin1String("0") ? QStringList{zero} : QStringList{});
    Operator::ClearMessages();
    Reactivate();
    QCOMPARE(DocumentOf(w).StoredLines(), QStringList{QStringLiteral("6;2;%1;0").arg(price)});
    QCOMPARE(reads.size(), 1);
}

// A line typed on a purchase or stock document reads what its window proposes for the product
// once: the document's line of it, the product's own price and the supplier's (the stock
// notes: the product's cost that day). Not at each move of the product list while the
// reference is typed, nor again when the product is taken or the line written; a product typed
// again onto the document is proposed afresh, from its line.
void TestLineOperations::oneTypedLineReadsWhatItProposesOnce_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("again");       // the line typed once before, unwatched
    QTest::addColumn<QStringList>("once"); // statements read once each (blanks simplified)
    QTest::addColumn<QStringList>("never");
    const QString productPrice = QStringLiteral("SELECT TVA, PRIX, REMISE, TREMISE, AUTRES FROM PRODUITS");
    const QString supplierPrice = QStringLiteral("SELECT PRIXHT FROM PRIXFOURNISSEURS");
    const QList<QPair<QString, QString>> purchases = {
        {QStringLiteral("receipt"), QStringLiteral("SELECT * FROM DETAILSBR WHERE (NBON=?) AND (PRODUIT=?)")},
        {QStringLiteral("purchase invoice"),
         QStringLiteral("SELECT * FROM DETAILSBR WHERE (NBON=?) AND (PRODUIT=?)")},
        {QStringLiteral("supplier order"),
         QStringLiteral("SELECT * FROM DETAILSBCF WHERE (BC=?) AND (PRODUIT=?)")},
        {QStringLiteral("import file"),
         QStringLiteral("SELECT QTE, PUHT, PUHTEURO, LIGNED10 FROM DETAILSBEI")}};
    for (const auto &[editor, line] : purchases) {
        const bool file = editor == QLatin1String("import file");
        const QStringList prices = file ? QStringList() : QStringList{productPrice, supplierPrice};
        QTest::addRow("%s, priced", qPrintable(editor))
            << editor << "3" << false << (QStringList{line} + prices) << QStringList();
        QTest::addRow("%s, typed again", qPrintable(editor))
            << editor << "3" << true << QStringList{line} << prices;
    }
    for (const char *e : {"issue note", "transfer", "write-off"})
        QTest::addRow("%s, typed", e)
            << e << "" << false << QStringList{QStringLiteral("SELECT CMUP FROM INPUTOUTPUT WHERE")}
            << QStringList();
}

void TestLineOperations::oneTypedLineReadsWhatItProposesOnce()
{
    QFETCH(QString, editor);
    QFETCH(QString, price);
    QFETCH(bool, again);
    QFETCH(QStringList, once);
    QFETCH(QStringList, never);
    const LinedEditor &e = LinedEditorNamed(editor);
    QWidget *window = NewLinedDocument(e);
    QVERIFY2(window, qPrintable(Operator::ActiveClass()));
    IDocumentForm *form = DocumentFormOf(window);
    QVERIFY(form);
    const QString two = QStringLiteral("%1;2").arg(e.Products[0]);
    if (again) {
        QVERIFY(TypeLinedLine(e, QLatin1String(e.Refs[0]), QStringLiteral("2"), price));
        QCOMPARE(LinesStored(e, form), QStringList{two});
    }
    QHash<QString, int> reads;
    Statements::Watch([&reads, &once, &never](const QString &Sql) {
        const QString sql = Sql.simplified();
        for (const QString &s : once + never)
            if (sql.contains(s, Qt::CaseInsensitive))
                ++reads[s];
    });
    const bool typed = TypeLinedLine(e, QLatin1String(e.Refs[0]), QStringLiteral("2"), price);
    Statements::Watch({});
    QVERIFY(typed);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown(Operator::Messages())));
    if (!again)
        QCOMPARE(LinesStored(e, form), QStringList{two});
    for (const QString &s : once)
        QVERIFY2(reads.value(s) == 1, qPrintable(QStringLiteral("%1: %2 reads").arg(s).arg(reads.value(s))));
    for (const QString &s : never)
        QVERIFY2(reads.value(s) == 0, qPrintable(QStringLiteral("%1: %2 reads").arg(s).arg(reads.value(s))));
    // The tab closed, what is typed stays stored.
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// The first line of a new document saves it, which lays the entry row again: a price refused
// then (below nothing, or no price and "Non" to the question) leaves the line typed as it was,
// the price to correct, and the corrected price writes it.
void TestLineOperations::refusedFirstLineStaysTyped_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("price"); // none: the line has no price
    QTest::addColumn<QString>("said");  // none: declined without a word
    const QString zero = QStringLiteral("Vous avez inséré un prix nul, continuer ?");
    for (const QString &e :
         {QStringLiteral("note"), QStringLiteral("order"), QStringLiteral("supplier order")}) {
        const QString negative = e == QLatin1String("supplier order")
                                     ? QStringLiteral("Prix négatif. Impossible de continuer")
                                     : QStringLiteral("Prix négatif");
        QTest::newRow(qPrintable(e + QStringLiteral(", price below nothing")))
            << e << QStringLiteral("BIERE25") << QStringLiteral("-3") << negative;
        QTest::newRow(qPrintable(e + QStringLiteral(", no price, Non")))
            << e << QStringLiteral("BIERE25") << QStringLiteral("0") << zero;
    }
    // Honey is kept by lot: the new note is saved before its lot is asked, and none is chosen.
    QTest::newRow("issue note, no lot chosen") << "issue note"
                                               << "MIEL"
                                               << ""
                                               << "";
}

// The first line of a new document refused, or a question about it declined: the reason said,
// nothing stored, the row still holding the reference and the quantity typed, the keys where
// the line is to be corrected; corrected and confirmed again, the line is stored once.
void TestLineOperations::refusedFirstLineStaysTyped()
{
    QFETCH(QString, editor);
    QFETCH(QString, ref);
    QFETCH(QString, price);
    QFETCH(QString, said);
    const bool sales = editor == QLatin1String("note") || editor == QLatin1String("order");
    QLineEdit *search = nullptr, *quantity = nullptr, *priceEdit = nullptr;
    std::function<QStringList()> stored;
    QStringList written; // the line stored once corrected
    if (sales) {
        TSalesEditor *w = NewSalesDocument(editor);
        QVERIFY(w);
        search = w->rxRef;
        quantity = w->QteEdit;
        priceEdit = w->PUEdit;
        stored = [w] { return DocumentOf(w).StoredLines(); };
        written = QStringList{QStringLiteral("6;2;100;0")};
    } else {
        const LinedEditor &e = LinedEditorNamed(editor);
        QWidget *window = NewLinedDocument(e);
        QVERIFY2(window, qPrintable(Operator::ActiveClass()));
        search = qobject_cast<QLineEdit *>(Operator::Focus());
        QVERIFY(search);
        quantity = Operator::Child<QLineEdit>(QStringLiteral("QteEdit"), window);
        priceEdit = Operator::Child<QLineEdit>(QStringLiteral("PUEdit"), window);
        IDocumentForm *form = DocumentFormOf(window);
        QVERIFY(form && quantity);
        stored = [form, &e] { return LinesStored(e, form); };
        written = QStringList{QStringLiteral("%1;2").arg(ref == QLatin1String("MIEL") ? Honey : 6)};
    }
    if (price == QLatin1String("0"))
        Operator::Answer(said, 7);
    int lotsAsked = 0;
    if (price.isEmpty())
        AnswerLot(QString(), &lotsAsked);
    if (sales)
        TypeLine(ref, QStringLiteral("2"), price);
    else
        QVERIFY(TypeLinedLine(LinedEditorNamed(editor), ref, QStringLiteral("2"), price));
    QCOMPARE(Operator::Messages(), said.isEmpty() ? QStringList() : QStringList{said});
    Operator::ClearMessages();
    Reactivate();
    QCOMPARE(stored(), QStringList());
    QCOMPARE(search->text(), ref);
    QCOMPARE(quantity->text(), QStringLiteral("2"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(price.isEmpty() ? quantity : priceEdit));
    if (price.isEmpty()) {
        QCOMPARE(lotsAsked, 1);
        AnswerLot(QStringLiteral("M-001"), &lotsAsked);
        Operator::Key(Qt::Key_Return);
    } else {
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QStringLiteral("100"));
    }
    Operator::Settle(50);
    Reactivate();
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown(Operator::Messages())));
    QCOMPARE(stored(), written);
}

OPERATOR_TEST_MAIN(TestLineOperations)
#include "tst_line_operations.moc"
