#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "documents/editor/LineComment.h"
#include "documents/editor/LineOperations.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "sales/documents/SalesEditor.h"
#include "sales/returns/RL.h"
#include "sales/returns/RL_Data.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

// The operations the sales editors share on their lines, as the operator runs them on the
// demo folder: for each editor a new document for "Cabinet Dr Lefèvre" (CL0002) with two lines
// typed by keys (BIERE25 2 at 100, COCA33 1 at 50), then one operation through its button, and
// the lines read back from the database. One table of (editor, operation) for every editor;
// the returns and credit notes, whose window offers only the deletion of a line, type theirs
// with a cost.
class TestLineOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void operation_data();
    void operation();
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

QString Shown(const QStringList &Messages)
{
    return Messages.join(QLatin1Char('\n'));
}

} // namespace

void TestLineOperations::initTestCase()
{
    QVERIFY(Operator::SignIn());
    Reactivate();
    // Orangina is 5 % off from ten bottles.
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO REMISES (LINE, PX, QX, REMISE) VALUES (1, 5, 10, 5)")));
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
        QVERIFY(PickLine(doc, 4));
        Operator::Answer(QStringLiteral("supprimer"), 6);
        QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), doc.Grid));
        Operator::Settle(100);
        Reactivate();
        const QString question = w ? QString::fromUtf8(w->Frame()->Kind.DeleteLineQuestion)
                                   : QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?");
        QCOMPARE(Operator::Messages(), QStringList{question});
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
    } else {
        QFAIL(qPrintable(operation));
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown(Operator::Messages())));
    QCOMPARE(Operator::ActiveClass(), windowClass);
}

OPERATOR_TEST_MAIN(TestLineOperations)
#include "tst_line_operations.moc"
