#include "tests/operator/GestureSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoExDBEdit.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QClipboard>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// What the operator typed in a window is never dropped silently by what he does next, nor
// written to another record: for each window reached from the ribbon, a value typed into one of
// its fields and left with Tab, then one gesture: a click on another row of its list,
// "Nouveau", another window's tab and back, the tab closed, Escape, the program closed (the
// copy question answered "Annuler", so that it stays open). The value is then read back from
// the database on the record it was typed on, and looked for on the record clicked.
class TestGestures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typedValue_data();
    void typedValue();
    void pastedText_data();
    void pastedText();
};

namespace
{

// A window and the field typed into.
struct Window {
    const char *Name;
    const char *Page, *Button, *Class;
    // The tab of the window that shows the field, when it is not the first one shown.
    const char *Tab;
    // The field's edit: the data-aware edit bound to this field (the first one shown).
    const char *Field;
    // What is typed: a text, or a number; %1 stands for the gesture's number, so that each
    // gesture types a value of its own.
    const char *Typed;
    // The value stored for the record of key %1, as the database holds it.
    const char *Stored;
    // Where the window's own rules or another window's behaviour lose the value (a row of
    // the table that fails for a reason this table does not mend): the gesture and why.
    const char *KnownGesture = nullptr;
    const char *KnownReason = nullptr;
    // The card stands on a page of its own: a double click on the list opens it, the navigator
    // bar's search brings the list back.
    bool Card = false;
    // A row of a list typed in place, not written yet: Escape cancels its change, as Escape
    // does on the program's grids, and the row keeps what it held.
    bool EscapeCancels = false;
};

const Window Windows[] = {
    {"product name", "Fichiers", "Produits", "TProductsF", "Définitions", "D", "Produit G%1",
     "SELECT D FROM PRODUITS WHERE CODE=%1"},
    {"product opening stock", "Fichiers", "Produits", "TProductsF", "Définitions", "QTE", "2%1",
     "SELECT QTE FROM STOCKINITIAL WHERE PRODUIT=%1"},
    {"customer", "Fichiers", "Clients", "TClientsF", "Informations Tiers", "ADRESSE", "%1 rue des Lilas",
     "SELECT ADRESSE FROM CLIENTS WHERE CODE=%1", nullptr, nullptr, true},
    {"supplier", "Fichiers", "Fournisseurs", "TFournisseursF", "Informations Tiers", "ADRESSE",
     "%1 quai du Port", "SELECT ADRESSE FROM CLIENTS WHERE CODE=%1", nullptr, nullptr, true},
    {"depot", "Fichiers", "Dépôts", "TFDepots", "Informations sur le dépôt", "ADRESSE", "%1 avenue du Dépôt",
     "SELECT ADRESSE FROM CLIENTS WHERE CODE=%1", nullptr, nullptr, true},
    {"sales delegate", "Fichiers", "Délégués commerciaux", "TDelCom", "Informations", "ADRESSE",
     "%1 rue des Ventes", "SELECT ADRESSE FROM CLIENTS WHERE CODE=%1", nullptr, nullptr, true},
    {"charge", "Fichiers", "Charges et prestations", "TChargesF", nullptr, "D", "Charge G%1",
     "SELECT D FROM PRODUITS WHERE CODE=%1"},
    {"brand", "Fichiers", "Marques", "TFMarques", nullptr, "MARQUE", "Marque G%1",
     "SELECT MARQUE FROM MARQUES WHERE CODE=%1", nullptr, nullptr, false, true},
    {"region", "Fichiers", "Régions", "TFRegions", nullptr, "REGION", "Région G%1",
     "SELECT REGION FROM REGIONS WHERE CODE=%1", nullptr, nullptr, false, true},
    {"cash desk", "Trésorerie", "Caisses et banques", "TCaissesF", nullptr, "LIBELLE", "Caisse G%1",
     "SELECT LIBELLE FROM CAISSES WHERE CODE=%1"},
};

const char *const Gestures[] = {"other row", "Nouveau", "other tab", "tab closed", "Escape", "quit"};

// The record navigator's dataset of the window on screen.
TDataSet *NavigatedData()
{
    auto *link = qobject_cast<TqoDataLink *>(FormNavigator(Operator::ActiveWindow()));
    return link && link->DataSource() ? link->DataSource()->DataSet() : nullptr;
}

// The first data-aware edit shown that is bound to Field.
TExDBEdit *EditOf(const QString &Field)
{
    QWidget *w = Operator::ActiveWindow();
    if (!w)
        return nullptr;
    for (TExDBEdit *e : w->findChildren<TExDBEdit *>())
        if (e->isVisible() && e->DataField().compare(Field, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// The list of the navigated records shown in the window.
TProGrid *ListOf(TDataSet *Data)
{
    QWidget *w = Operator::ActiveWindow();
    if (!w)
        return nullptr;
    for (TProGrid *g : w->findChildren<TProGrid *>())
        if (g->isVisible() && g->DataSource() && g->DataSource()->DataSet() == Data)
            return g;
    return nullptr;
}

// The window opened afresh from the ribbon.
bool Open(const Window &W)
{
    GestureSteps::CloseWindows();
    if (!Operator::Ribbon(QString::fromUtf8(W.Page), QString::fromUtf8(W.Button)) ||
        !Operator::WaitForWindow(QLatin1String(W.Class)))
        return false;
    Operator::Settle(100);
    return true;
}

void CloseTab()
{
    auto *close = Operator::MainWindow()->findChild<QWidget *>(QStringLiteral("CloseBtn"));
    QVERIFY(close && close->isVisible());
    Operator::Click(close);
    Operator::Settle(200);
}

QString Stored(const Window &W, const QVariant &Key)
{
    const QVariant v = Operator::Value(QString::fromLatin1(W.Stored).arg(Key.toString()));
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                   v.typeId() == QMetaType::LongLong
               ? QString::number(v.toDouble(), 'g', 12)
               : v.toString().trimmed();
}

// A window opened afresh on the first record of its list, the page of its field shown.
struct Opened {
    TDataSet *Data = nullptr;
    TProGrid *List = nullptr;
    QVariant First, Second;
    TExDBEdit *Edit = nullptr;
};

void OpenOnFirstRecord(const Window &W, Opened &O)
{
    QVERIFY(Open(W));
    TDataSet *data = NavigatedData();
    QVERIFY2(data && data->Active() && data->RecordCount() >= 2, "a window listing two records at least");
    TProGrid *list = ListOf(data);
    QVERIFY2(list, "the window's list");
    const QString key = data->Fields().first()->FieldName();
    // The first two records of the list, the first one picked by a click.
    data->First();
    O.First = data->FieldByName(key)->Value();
    data->Next();
    O.Second = data->FieldByName(key)->Value();
    data->First();
    Operator::Settle(50);
    if (W.Card)
        Operator::DoubleClick(list->viewport(), Operator::CellPoint(list, 0, 0));
    else
        Operator::Click(list->viewport(), Operator::CellPoint(list, 0, 0));
    Operator::Settle(50);
    QCOMPARE(data->FieldByName(key)->Value(), O.First);
    if (W.Tab) {
        QTabWidget *pages = nullptr;
        for (QTabWidget *t : Operator::ActiveWindow()->findChildren<QTabWidget *>())
            for (int i = 0; i < t->count() && !pages; ++i)
                if (t->isVisible() && t->tabText(i) == QString::fromUtf8(W.Tab))
                    pages = t;
        QVERIFY2(pages, W.Tab);
        QVERIFY(Operator::ShowTab(pages, QString::fromUtf8(W.Tab)));
    }
    O.Edit = EditOf(QLatin1String(W.Field));
    if (!O.Edit) {
        QStringList shown;
        for (TExDBEdit *e : Operator::ActiveWindow()->findChildren<TExDBEdit *>())
            if (e->isVisible())
                shown << e->DataField();
        QFAIL(qPrintable(
            QStringLiteral("no edit of %1 among %2").arg(QLatin1String(W.Field), shown.join(u' '))));
    }
    O.Data = data;
    O.List = list;
}

} // namespace

void TestGestures::initTestCase()
{
    // The house keeps its treasury, imports and depots (their windows show); it has a second
    // supplier, and brands and regions to choose from. The demo's products carry every value a saved card
    // needs.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 84)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, PRIX, TFX) "
                                          "VALUES (2002, -1, 'FR0002', 'Brauerei München', 1, 2)")));
    // Two depots besides the main stock, two sales delegates.
    for (const char *sql :
         {"INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (3001, 3, 'D1', 'Dépôt Nord')",
          "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (3002, 3, 'D2', 'Dépôt Sud')",
          "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (6001, 6, 'V1', 'Paul Marchand')",
          "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (6002, 6, 'V2', 'Anne Vendeur')"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    for (const int code : {9201, 9202}) {
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO MARQUES (CODE, MARQUE) VALUES (%1, 'Marque %1')").arg(code)));
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO REGIONS (CODE, REGION) VALUES (%1, 'Région %1')").arg(code)));
    }
    for (const int charge : {9101, 9102})
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) "
                                              "VALUES (%1, 'CH%1', 'Charge %1', 10, 20)")
                                   .arg(charge)));
    QVERIFY(Operator::SignIn());
    Operator::MainWindowActive();
}

void TestGestures::typedValue_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("gesture");
    for (const Window &w : Windows)
        for (int g = 0; g < int(std::size(Gestures)); ++g)
            QTest::addRow("%s: %s", w.Name, Gestures[g]) << QString::fromLatin1(w.Name) << g;
}

void TestGestures::typedValue()
{
    QFETCH(QString, window);
    QFETCH(int, gesture);
    const Window *found = nullptr;
    for (const Window &w : Windows)
        if (window == QLatin1String(w.Name))
            found = &w;
    QVERIFY(found);
    const Window &W = *found;
    const QString g = QString::fromLatin1(Gestures[gesture]);
    Operator::ClearMessages();

    Opened o;
    OpenOnFirstRecord(W, o);
    if (QTest::currentTestFailed())
        return;
    TProGrid *list = o.List;
    const QVariant first = o.First, second = o.Second;
    const QString before = Stored(W, second);
    const QString firstBefore = Stored(W, first);
    TExDBEdit *edit = o.Edit;
    const QString typed = QString::fromUtf8(W.Typed).arg(gesture + 1);
    QVERIFY(Operator::FocusOn(edit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(typed);
    Operator::Key(Qt::Key_Tab);
    Operator::Settle(50);

    if (g == QLatin1String("other row")) {
        if (W.Card) {
            auto *search = Operator::MainWindow()->findChild<QWidget *>(QStringLiteral("qoFind"));
            QVERIFY(search && search->isVisible());
            if (!search->isEnabled())
                QSKIP("the card being typed hides the list: no other row to click");
            Operator::Click(search);
            Operator::Settle(100);
            QVERIFY(list->isVisible());
        }
        Operator::Click(list->viewport(), Operator::CellPoint(list, 1, 0));
        Operator::Settle(100);
    } else if (g == QLatin1String("Nouveau")) {
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        Operator::Settle(100);
        QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
        Operator::Settle(100);
    } else if (g == QLatin1String("other tab")) {
        QVERIFY(GestureSteps::ThroughAnotherTab(QLatin1String(W.Class)));
        CloseTab();
    } else if (g == QLatin1String("tab closed")) {
        CloseTab();
    } else if (g == QLatin1String("Escape")) {
        Operator::Key(Qt::Key_Escape);
        Operator::Settle(50);
        CloseTab();
    } else if (g == QLatin1String("quit")) {
        GestureSteps::QuitCancelled();
    }

    QCOMPARE(GestureSteps::MessagesBesidesTheCopyQuestion(), QStringList());
    if (W.KnownGesture && g == QLatin1String(W.KnownGesture))
        QEXPECT_FAIL("", W.KnownReason, Continue);
    QCOMPARE(Stored(W, first), W.EscapeCancels && g == QLatin1String("Escape") ? firstBefore : typed);
    QCOMPARE(Stored(W, second), before);
}

void TestGestures::pastedText_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("pasted");
    // What the record holds afterwards; empty: what it held before.
    QTest::addColumn<QString>("stored");
    // The one-line text fields of the windows (a number is no place for a paste of lines).
    for (const Window &w : Windows) {
        if (QChar::fromLatin1(w.Typed[0]).isDigit())
            continue;
        QTest::addRow("%s: several lines", w.Name)
            << QString::fromLatin1(w.Name) << QStringLiteral("Ligne un\nLigne deux\r\nfin")
            << QStringLiteral("Ligne un Ligne deux fin");
        QTest::addRow("%s: 5000 characters", w.Name)
            << QString::fromLatin1(w.Name) << QStringLiteral("Long ") + QString(4995, u'z')
            << QStringLiteral("Long ");
        QTest::addRow("%s: nothing but line breaks", w.Name)
            << QString::fromLatin1(w.Name) << QStringLiteral("\r\n\r\n") << QString();
    }
}

// A text pasted over a window's one-line field (the whole text selected), the tab then closed:
// the record holds it on one line cut to its column, and never loses its value to a paste of
// nothing.
void TestGestures::pastedText()
{
    QFETCH(QString, window);
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    const Window *found = nullptr;
    for (const Window &w : Windows)
        if (window == QLatin1String(w.Name))
            found = &w;
    QVERIFY(found);
    const Window &W = *found;
    Operator::ClearMessages();
    Opened o;
    OpenOnFirstRecord(W, o);
    if (QTest::currentTestFailed())
        return;
    const QString before = Stored(W, o.First);
    const int column = o.Edit->Field() ? o.Edit->Field()->Size() : 0;
    QVERIFY2(column > 5 && column < 4000, qPrintable(QString::number(column)));
    QVERIFY(Operator::FocusOn(o.Edit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(pasted);
    Operator::Key(Qt::Key_V, Qt::ControlModifier);
    Operator::Key(Qt::Key_Tab);
    Operator::Settle(50);
    CloseTab();
    QCOMPARE(GestureSteps::MessagesBesidesTheCopyQuestion(), QStringList());
    QString expected = stored.isEmpty() ? before : stored;
    // The long paste: its start, then as much of the rest as the column holds.
    if (pasted.size() > 1000)
        expected = pasted.left(column);
    QCOMPARE(Stored(W, o.First), expected.trimmed());
}

OPERATOR_TEST_MAIN(TestGestures)
#include "tst_gestures.moc"
