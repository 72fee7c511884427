// The data-aware controls on a business window of the main window, with the adapter and
// hooks the start-up installs: the bar and its keys drive the window's record navigator,
// the delete question goes through the program's dialog, and the "/" filters of the
// search and lookup edits go through the query template engine.

#include "core/mainwindow/Application.h"
#include "core/contracts/FormRegistry.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/qoDataLinkAdapter.h"
#include "core/dialogs/qoMessages.h"
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoSpeedButton.h"
#include "core/datamodule/Globals.h"
#include "platform/Registry.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"
#include "tests/support/DialogAnswerer.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace
{

// The chain behind a control: the query feeds the data set, and the data source exposes the data
// set. The pointers do not own anything, so the struct can be copied freely; the QObject owner
// passed to makeTriplet frees the three.
struct Triplet {
    TSQLQuery *Q;
    TqoDataSet *X;
    TDataSource *ds;
};

Triplet makeTriplet(QObject *owner, const QString &sql, const QString &index)
{
    Triplet t{new TSQLQuery(owner), new TqoDataSet(owner), new TDataSource(owner)};
    t.Q->setSQL(sql);
    t.X->setDataSet(t.Q);
    t.X->AddIndex(QStringLiteral("IDX"), index, ixCaseInsensitive);
    // These hooks pass a post or delete on to ApplyUpdates at once. The tests depend on it when
    // they look for the change in the database with a separate query.
    t.X->AfterPost = [](TDataSet *d) { static_cast<TqoDataSet *>(d)->ApplyUpdates(0); };
    t.X->AfterDelete = [](TDataSet *d) { static_cast<TqoDataSet *>(d)->ApplyUpdates(0); };
    t.ds->setDataSet(t.X);
    t.X->Open();
    // From here the rows follow the index and not the query's ORDER BY. For the products that
    // means by REF: CAF, JUS, TAR, THE, THN.
    t.X->setIndexName(QStringLiteral("IDX"));
    return t;
}

// A list window as the business libraries build them: a search box over its list, a grid,
// a lookup edit for a code, and its record navigator.
class ProductsWindow : public QWidget
{
public:
    explicit ProductsWindow(QWidget *parent) : QWidget(parent)
    {
        setWindowTitle(QStringLiteral("Produits"));
        Prod = makeTriplet(this, QStringLiteral("SELECT * FROM T_BAR_PROD ORDER BY CODE"),
                           QStringLiteral("REF"));
        Fam = makeTriplet(this, QStringLiteral("SELECT * FROM T_BAR_FAM"), QStringLiteral("LIB"));
        auto *lay = new QVBoxLayout(this);
        eSearch = new TRecherche(this);
        eSearch->setObjectName(QStringLiteral("eSearch"));
        eSearch->setDataSet(Prod.X);
        eSearch->setField(QStringLiteral("REF"));
        eSearch->setIndexName(QStringLiteral("IDX"));
        eFamille = new TqoDBLookupEdit(this);
        eFamille->setObjectName(QStringLiteral("eFamille"));
        // Two data sources meet in this edit. Picking a family row writes its CODE into FAMILLE of
        // the current product, while LIB is what the user reads and filters on.
        eFamille->setDataSource(Prod.ds);
        eFamille->setDataField(QStringLiteral("FAMILLE"));
        eFamille->setLookupSource(Fam.ds);
        eFamille->setLookupField(QStringLiteral("CODE"));
        eFamille->setLookupDisplay(QStringLiteral("LIB"));
        eFamille->setIndexName(QStringLiteral("IDX"));
        eFamille->setEscapeClear(false);
        Grid = new TProGrid(this);
        for (const char *f : {"REF", "D", "FAMILLE"})
            Grid->AddColumn()->setFieldName(QString::fromLatin1(f));
        Grid->setDataSource(Prod.ds);
        lay->addWidget(eSearch);
        lay->addWidget(eFamille);
        lay->addWidget(Grid);
        Navigator = new TqoDataLink(this);
        Navigator->setObjectName(QStringLiteral("Navigator"));
        Navigator->setCaption(QStringLiteral("Produits"));
        Navigator->setDataSource(Prod.ds);
        // Print is in this set and find is not, which the bar test checks through the visibility
        // of the matching buttons.
        Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxEdit, dxPost,
                                   dxCancel, dxRefresh, dxPrint});
        // Records which button ran and leaves the bool untouched, so the navigator still carries
        // out its own action: a click on First both adds dxFirst here and moves the data set.
        Navigator->OnExecute = [this](QObject *, int Index, bool &) { handled << Index; };
    }
    Triplet Prod, Fam;
    TRecherche *eSearch;
    TqoDBLookupEdit *eFamille;
    TProGrid *Grid;
    TqoDataLink *Navigator;
    QList<int> handled;
};

// Returns the first column of the first row, so it can read a plain value as well as a count. A
// failed or empty query gives -1, which cannot be mistaken for an expected 0. It asks the database
// directly and so sees only what has been applied.
int count(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("FBConnection")));
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// The slots run in the order they are declared and share one window and one database. The key test
// deletes TAR, and the search test then expects four rows, so moving a slot or running it alone
// changes its results.
class TstNavigatorBar : public QObject
{
    Q_OBJECT

    TestFolder m_folder;
    QTemporaryDir m_dir;
    // Questions are logged as text, kind and buttons joined by bars. Answers form a queue that is
    // used up from the front.
    QStringList m_questions;
    QList<int> m_answers;
    std::unique_ptr<DialogAnswerer> m_answerer;
    // Not owned here: the window is destroyed along with the main window in cleanupTestCase.
    ProductsWindow *m_win = nullptr;

    QString ref() const { return m_win->Prod.X->FieldByName(QStringLiteral("REF"))->AsString(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
        // The connection must be open under this name before the window is built, because its data
        // sets open in the constructor and count() looks the connection up by the same name.
        QVERIFY(m_folder.open(QStringLiteral("FBConnection")).isOpen());
        QVERIFY(m_folder.exec(
            QStringLiteral("CREATE TABLE T_BAR_FAM (CODE INTEGER NOT NULL PRIMARY KEY, LIB VARCHAR(40))")));
        QVERIFY(m_folder.exec(QStringLiteral("CREATE TABLE T_BAR_PROD (CODE INTEGER NOT NULL PRIMARY KEY, "
                                             "REF VARCHAR(20), D VARCHAR(60), FAMILLE INTEGER)")));
        for (const char *row : {"1, 'Boissons chaudes'", "2, 'Boissons froides'", "3, 'Desserts'"})
            QVERIFY(
                m_folder.exec(QStringLiteral("INSERT INTO T_BAR_FAM VALUES (%1)").arg(QLatin1String(row))));
        for (const char *row :
             {"1, 'CAF', 'Cafe serre', 1", "2, 'THE', 'The vert menthe', 1", "3, 'THN', 'The noir', 1",
              "4, 'JUS', 'Jus vert detox', 2", "5, 'TAR', 'Tarte', 3"})
            QVERIFY(
                m_folder.exec(QStringLiteral("INSERT INTO T_BAR_PROD VALUES (%1)").arg(QLatin1String(row))));

        QVERIFY(m_dir.isValid());
        // The registry is pointed at a temporary file before the main window exists, so settings
        // stored through it during the run land there.
        Registry::setFileName(m_dir.filePath(QStringLiteral("registry.ini")));
        InitFileKinds();
        InstallMessageHooks();
        InstallDataLinkAdapter();
        // InsertW below finds the window by this name, so registration has to come first and both
        // strings must match.
        FormRegistry::instance().registerForm(QStringLiteral("TNavTestF"),
                                              [](QWidget *p) -> QWidget * { return new ProductsWindow(p); });
        // A static switch, set before the main window is created and shown.
        TMF::StartSequenceOnShow = false;
        // The result is not kept because the tests reach the main window through the global MF.
        new TMF;
        MF->show();
        QApplication::setActiveWindow(MF);
        // Keyboard focus needs an active window; without this wait the hasFocus checks could fail.
        QVERIFY(QTest::qWaitForWindowActive(MF));
        m_answerer = std::make_unique<DialogAnswerer>();
        m_answerer->OnMessage([this](const TShownDialog &d) {
            m_questions << QStringLiteral("%1|%2|%3").arg(d.Text).arg(d.Kind).arg(d.Buttons);
            // An unexpected question does not block the run: with the queue empty, the dialog is
            // answered with 2.
            return d.Either(m_answers.isEmpty() ? 2 : m_answers.takeFirst());
        });
        QVERIFY(MF->InsertW(QStringLiteral("TNavTestF"), 0));
        m_win = dynamic_cast<ProductsWindow *>(CurrentSheet->Fenetre.data());
        QVERIFY(m_win);
        MF->SetNavigator(FormNavigator(m_win));
    }

    void cleanupTestCase()
    {
        // The answerer goes first, since its callback captures this object and uses its lists.
        m_answerer.reset();
        // The window goes with its forms; the bar lets go of their navigator first.
        MF->UnbindNavigatorBar();
        delete MF;
    }

    void theNavigatorIsTheBarsView()
    {
        NavigatorLink *link = AsNavigatorLink(m_win->Navigator);
        QVERIFY(link);
        QCOMPARE(AsNavigatorLink(m_win->Navigator), link); // one view per navigator
        QCOMPARE(link->Caption(), QStringLiteral("Produits"));
        QVERIFY(link->HasDataSource());
        QCOMPARE(link->VisibleBtns(), m_win->Navigator->VisibleBtns().bits());
        m_win->Prod.X->First();
        // On the first row only the moves forward make sense, so First is disabled and Next stays
        // enabled.
        QVERIFY(!MF->ShortCuts->First->isEnabled());
        QVERIFY(MF->ShortCuts->Next->isEnabled());
        QVERIFY(MF->ShortCuts->Imprimer->isVisible());
        QVERIFY(!MF->ShortCuts->qoFind->isVisible());
        // A move of the dataset reaches the bar through the adapter.
        m_win->Prod.X->Last();
        QVERIFY(MF->ShortCuts->First->isEnabled());
        QVERIFY(!MF->ShortCuts->Next->isEnabled());
        // This takes the opposite path to the move above: from the bar's button through the
        // navigator to the data set, ending on CAF, the first reference in index order.
        QTest::mouseClick(MF->ShortCuts->First, Qt::LeftButton);
        QCOMPARE(ref(), QStringLiteral("CAF"));
        QCOMPARE(m_win->handled.last(), int(dxFirst));
    }

    void keysOfTheMainWindowDriveTheNavigator()
    {
        // The keys are sent to the search box and not to the bar, to show that they work while an
        // edit has the focus.
        m_win->eSearch->setFocus();
        QVERIFY(m_win->eSearch->hasFocus());
        m_win->Prod.X->First();
        // The list is in the order of its index on the reference.
        QTest::keyClick(m_win->eSearch, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(ref(), QStringLiteral("JUS"));
        // From JUS, Ctrl+L jumps to the last row, THN, and two Ctrl+P step back through THE to
        // TAR. The cursor has to end there, because TAR is the row deleted below.
        QTest::keyClick(m_win->eSearch, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(ref(), QStringLiteral("THN"));
        QTest::keyClick(m_win->eSearch, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(ref(), QStringLiteral("THE"));
        QTest::keyClick(m_win->eSearch, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(ref(), QStringLiteral("TAR"));
        QTest::keyClick(m_win->eSearch, Qt::Key_F11);
        QCOMPARE(m_win->handled.last(), int(dxPrint));

        // Delete: the question of the program's dialog, "Non" keeps the record.
        m_questions.clear();
        m_answers = {7};
        QTest::keyClick(m_win->eSearch, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        // The navigator's caption heads the question, separated from it by a carriage return.
        QCOMPARE(m_questions, QStringList{QStringLiteral("Produits\rSupprimer l'enregistrement ?|3|3")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM T_BAR_PROD WHERE REF = 'TAR'")), 1);
        // The refusal left the cursor on TAR, so the same key now deletes that row. The row must
        // be gone from both the database and the data set.
        m_answers = {6};
        QTest::keyClick(m_win->eSearch, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM T_BAR_PROD WHERE REF = 'TAR'")), 0);
        QCOMPARE(m_win->Prod.X->RecordCount(), 4);
    }

    void searchBoxFiltersOnTwoWords()
    {
        m_win->eSearch->setField(QStringLiteral("D"));
        m_win->eSearch->setFocus();
        m_win->eSearch->selectAll();
        // The leading slash turns the search into a filter and the next one separates the words.
        // Each word becomes its own LIKE and both must match: "Jus vert detox" has "ver" but not
        // "the", which leaves only THE.
        QTest::keyClicks(m_win->eSearch, QStringLiteral("/the/ver"));
        TqoDataSet *X = m_win->Prod.X;
        QCOMPARE(X->Filter(), QStringLiteral("(D LIKE '%the%')AND(D LIKE '%ver%')"));
        QVERIFY(X->Filtered());
        QCOMPARE(X->RecordCount(), 1);
        QCOMPARE(ref(), QStringLiteral("THE"));
        // Three backspaces remove "ver" and leave "/the/". The empty word after the last slash
        // adds no condition. "The noir" now matches too, although its only "the" has a capital, so
        // the filter ignores case.
        QTest::keyClick(m_win->eSearch, Qt::Key_Backspace);
        QTest::keyClick(m_win->eSearch, Qt::Key_Backspace);
        QTest::keyClick(m_win->eSearch, Qt::Key_Backspace);
        QCOMPARE(m_win->eSearch->text(), QStringLiteral("/the/"));
        QCOMPARE(X->RecordCount(), 2); // "The vert menthe" and "The noir"
        m_win->eSearch->selectAll();
        // The slash replaces the selected text, and with no word behind it the filter is lifted.
        // Four rows come back, as TAR was deleted earlier.
        QTest::keyClicks(m_win->eSearch, QStringLiteral("/"));
        QVERIFY(!X->Filtered());
        QCOMPARE(X->RecordCount(), 4);
        // Typing a reference lands on its row.
        m_win->eSearch->setField(QStringLiteral("REF"));
        m_win->eSearch->selectAll();
        // One lower-case letter is enough: the case-insensitive index finds JUS and the box
        // completes the text to the full reference.
        QTest::keyClicks(m_win->eSearch, QStringLiteral("j"));
        QCOMPARE(ref(), QStringLiteral("JUS"));
        QCOMPARE(m_win->eSearch->text(), QStringLiteral("JUS"));
    }

    void lookupEditPicksThroughTheFilterAndEnter()
    {
        // CAF starts with family 1, so the 2 expected below can only come from the pick.
        m_win->Prod.X->First();
        m_win->eFamille->setFocus();
        m_win->eFamille->selectAll();
        // Only "Boissons froides" contains both "boi" and "fro". The filter applies to the family
        // list, not to the products.
        QTest::keyClicks(m_win->eFamille, QStringLiteral("/boi/fro"));
        QCOMPARE(m_win->Fam.X->RecordCount(), 1);
        QVERIFY(m_win->eFamille->PopupVisible());
        // Enter accepts the row: the main window leaves it to the open list.
        QTest::keyClick(m_win->eFamille, Qt::Key_Return);
        QVERIFY(m_win->eFamille->hasFocus());
        QVERIFY(!m_win->eFamille->PopupVisible());
        QCOMPARE(m_win->Prod.X->FieldByName(QStringLiteral("FAMILLE"))->AsInteger(), 2);
        // The filter is removed once the row is picked; otherwise the next opening of the list
        // would offer only one family.
        QVERIFY(!m_win->Fam.X->Filtered());
        // Ctrl+E posts through the navigator; the change reaches the database.
        QTest::keyClick(m_win->eFamille, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(m_win->Prod.X->State(), dsBrowse);
        // count() returns the selected value here, so 2 is the family code stored for CAF and not
        // a number of rows.
        QCOMPARE(count(QStringLiteral("SELECT FAMILLE FROM T_BAR_PROD WHERE REF = 'CAF'")), 2);
        // With the list closed, Enter moves on to the next field.
        QTest::keyClick(m_win->eFamille, Qt::Key_Return);
        QVERIFY(!m_win->eFamille->hasFocus());
    }
};

// Written by hand because QTEST_MAIN would create a plain QApplication instead of the program's
// own Application class. The test object is declared after app and is therefore destroyed before
// it.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TstNavigatorBar t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_navigator_bar.moc"
