#include "DataControlsFixture.h"

#include "components/ProGrid.h"
#include "platform/data/DataSetModel.h"
#include "components/qoGraphics.h"
#include "tests/support/SamePixels.h"

#include <QDialog>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>

// The owner-drawn grid over datasets of the test folder: what it paints for each state of
// the current record, how the mouse and keys move the record and the selected column, and
// that a large table is read only as far as the grid scrolls.
class TestGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void indicatorShowsState_data();
    void indicatorShowsState();
    void currentRowCells();
    void emptyDatasetShowsOneCurrentRow();
    void unknownFieldPaintsTitleAndBackground();
    void rowGeometry();
    void deleteColumnMovesSelection();
    void assignKeepsOneTitlePerColumn();
    void columnNeverKeepsADestroyedField();
    void mouseMovesRecordAndResizesColumns();
    void keysAndWheel();
    void escapeGivesUpTheRowThenReachesTheDialog_data();
    void escapeGivesUpTheRowThenReachesTheDialog();
    void onDrawPaintsEachCell_data();
    void onDrawPaintsEachCell();
    void largeTableReadOnDemand();
    void thumbAtTheBottomShowsTheTrueLastRows_data();
    void thumbAtTheBottomShowsTheTrueLastRows();
    void endShownBeforeTheCount_data();
    void endShownBeforeTheCount();
    void clientListOpenedOnItsEnd();
    void rowAddedRepaintsOnlyTheVerticalBar();
    void repaintShowsWhatAFreshGridShows_data();
    void repaintShowsWhatAFreshGridShows();
    void dataChangeRepaintsOnlyItsRows_data();
    void dataChangeRepaintsOnlyItsRows();
    void rowsMovedByWholeRowsAreNotPaintedAgain_data();
    void rowsMovedByWholeRowsAreNotPaintedAgain();
    void countLeavesTheEndAsPainted_data();
    void countLeavesTheEndAsPainted();
    void pictureOnAClosedGridsMemory();
    void wholePaintCoversEveryPixel_data();
    void wholePaintCoversEveryPixel();
    void recordBarDrawnAsTheStyleDrawsIt_data();
    void recordBarDrawnAsTheStyleDrawsIt();

private:
    QImage paint()
    {
        QImage img;
        m_grid->PaintTo(img);
        return img;
    }
    // Top and bottom of visible row i (painting coordinates) when the current row is row `current`.
    int rowTop(int i) const { return m_grid->PaintedTitleHeight() - 1 + i * m_grid->RowHeight(); }

    TestFolder m_folder;
    std::unique_ptr<QWidget> m_form;
    FormData *m_data = nullptr;
    TProGrid *m_grid = nullptr;
};

void TestGrid::initTestCase()
{
    QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
    QVERIFY(m_folder.open(QStringLiteral("FBConnection")).isOpen());
    QVERIFY(m_folder.exec(QStringLiteral("CREATE TABLE T_GRID (CODE INTEGER NOT NULL PRIMARY KEY, REF "
                                         "VARCHAR(20), D VARCHAR(60), PRIX DOUBLE PRECISION)")));
    for (const char *row : {"1, 'AA1', 'Café', 1.5", "2, 'AB2', 'Thé', 2", "3, 'AB3', 'Jus', 3.25",
                            "4, 'BC1', 'Eau', 0.8", "5, 'BC2', 'Soda', 2.5"})
        QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_GRID VALUES (%1)").arg(QString::fromUtf8(row))));
    QVERIFY(m_folder.exec(QStringLiteral("CREATE TABLE T_LINES (CODE INTEGER NOT NULL PRIMARY KEY, REF "
                                         "VARCHAR(20), D VARCHAR(60), PRIX DOUBLE PRECISION)")));
    QVERIFY(m_folder.exec(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 30) DO BEGIN INSERT INTO T_LINES "
        "VALUES (:I, 'R' || :I, 'Article ' || :I, :I * 1.25); I = I + 1; END END")));
    QVERIFY(m_folder.exec(
        QStringLiteral("CREATE TABLE T_BIG (CODE INTEGER NOT NULL PRIMARY KEY, LIB VARCHAR(30))")));
    QVERIFY(m_folder.exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
                       "INSERT INTO T_BIG VALUES (:I, 'Ligne ' || :I); I = I + 1; END END")));
}

void TestGrid::init()
{
    m_form = std::make_unique<QWidget>();
    m_form->resize(420, 320);
    m_grid = new TProGrid(m_form.get());
    m_grid->setGeometry(0, 0, 420, 320);
    m_data = makeTriplet(m_form.get(), QStringLiteral("SELECT * FROM T_GRID ORDER BY CODE"));
    m_grid->setDataSource(m_data->ds);
    for (const char *name : {"REF", "D", "PRIX"}) {
        TFieldColumn *c = m_grid->AddColumn();
        c->setFieldName(QString::fromLatin1(name));
        c->setWidth(100);
    }
    QVERIFY(showActive(m_form.get()));
}

void TestGrid::cleanup()
{
    m_form.reset();
}

void TestGrid::indicatorShowsState_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("browsing") << int(dsBrowse);
    QTest::newRow("editing") << int(dsEdit);
    QTest::newRow("inserting") << int(dsInsert);
}

void TestGrid::indicatorShowsState()
{
    QFETCH(int, state);
    m_data->X->Next();
    if (state == dsEdit)
        m_data->X->Edit();
    else if (state == dsInsert)
        m_data->X->Insert();
    const QImage &pic = state == dsEdit     ? TProGrid::PictureEdit()
                        : state == dsInsert ? TProGrid::PictureNew()
                                            : TProGrid::PictureOk();
    QVERIFY(!pic.isNull());
    const QImage img = paint();
    // The current row is the second one on screen (an insertion takes the current place).
    const int top = rowTop(1);
    const int bottom = top + 1 + m_grid->CurrentRowHeight();
    const QPoint at((14 - pic.width()) / 2, (top + bottom - pic.height()) / 2);
    int opaque = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            if (qAlpha(pic.pixel(x, y)) == 255) {
                QCOMPARE(QColor(img.pixel(at + QPoint(x, y))), QColor(pic.pixel(x, y)));
                ++opaque;
            }
    QVERIFY(opaque > 0 || state == dsInsert);
    // The indicator cell itself is the highlight colour; other rows have none.
    QCOMPARE(QColor(img.pixel(1, top + 2)), QColor(0x33, 0x99, 0xFF));
    QCOMPARE(QColor(img.pixel(1, rowTop(0) + 3)), QColor(Qt::white));
    if (state == dsInsert) {
        // The record that was current moves one row down.
        m_data->X->FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral("NEW"));
        QCOMPARE(m_data->X->RecordCount(), 5);
    }
}

void TestGrid::currentRowCells()
{
    m_data->X->Next();
    m_grid->setSelectedIndex(1);
    QImage img = paint();
    const int y = rowTop(1) + 4;
    const int xRef = m_grid->ColumnLeft(0) + 50, xD = m_grid->ColumnLeft(1) + 50,
              xPrix = m_grid->ColumnLeft(2) + 50;
    QCOMPARE(QColor(img.pixel(xRef, y)), clNavy);
    QCOMPARE(QColor(img.pixel(xD, y)), fromTColor(0x00B2B2FF));
    QCOMPARE(QColor(img.pixel(xPrix, y)), clNavy);
    QCOMPARE(QColor(img.pixel(xD, rowTop(2) + 4)), QColor(Qt::white));
    m_grid->setRowSelect(true);
    img = paint();
    QCOMPARE(QColor(img.pixel(xD, y)), clNavy);
}

void TestGrid::emptyDatasetShowsOneCurrentRow()
{
    m_data->X->Close();
    m_data->Q->setSQL(QStringLiteral("SELECT * FROM T_GRID WHERE CODE < 0"));
    m_data->X->Open();
    const QImage img = paint();
    const int y = rowTop(0) + 4;
    QCOMPARE(QColor(img.pixel(2, y)), QColor(0x33, 0x99, 0xFF));
    QCOMPARE(QColor(img.pixel(m_grid->ColumnLeft(1) + 50, y)), clNavy);
    QCOMPARE(QColor(img.pixel(m_grid->ColumnLeft(1) + 50, rowTop(1) + 4)), QColor(Qt::white));
}

void TestGrid::unknownFieldPaintsTitleAndBackground()
{
    TFieldColumn *c = m_grid->AddColumn();
    c->setFieldName(QStringLiteral("NOPE"));
    c->setColor(QColor(0xEE, 0xFF, 0xEE));
    c->Title()->setCaption(QStringLiteral("Autre"));
    QCOMPARE(c->Field(), nullptr);
    QCOMPARE(c->Title()->Caption(), QStringLiteral("Autre"));
    const QImage img = paint();
    const int x = m_grid->ColumnLeft(3) + 40;
    QCOMPARE(QColor(img.pixel(x, rowTop(0) + 4)), QColor(0xEE, 0xFF, 0xEE)); // no navy cell
    QCOMPARE(QColor(img.pixel(x, rowTop(3) + 4)), QColor(0xEE, 0xFF, 0xEE));
}

void TestGrid::rowGeometry()
{
    const int rh = m_grid->RowHeight();
    const int h = m_grid->viewport()->height();
    QCOMPARE(m_grid->RowCount(), (h - 24) / rh);
    QCOMPARE(m_grid->DataLink->BufferCount(), m_grid->RowCount());
    // the rows it has room for stay known while its list is read again (what reads the rows
    // shown together finds them then)
    TDataSet *ds = m_grid->DataLink->DataSet();
    ds->Close();
    QCOMPARE(m_grid->DataLink->BufferCount(), (h - 24) / rh);
    ds->Open();
    QCOMPARE(m_grid->DataLink->BufferCount(), (h - 24) / rh);
    m_grid->setActiveRowLines(3);
    const int th = qMax(QFontMetrics(m_grid->font()).height(), rh);
    QCOMPARE(m_grid->CurrentRowHeight(), 3 * th);
    m_grid->setActiveRowLines(0);
    QCOMPARE(m_grid->ActiveRowLines(), 3);
    m_grid->setActiveRowLines(-2);
    QCOMPARE(m_grid->ActiveRowLines(), 3);
    m_grid->setTitleHeight(-5);
    QCOMPARE(m_grid->TitleHeight(), 0);
    QCOMPARE(m_grid->PaintedTitleHeight(), 0);
    const QImage img = paint();
    QCOMPARE(QColor(img.pixel(2, 3)), QColor(0x33, 0x99, 0xFF)); // the first row starts at the top
    // A larger font on one column, then on the grid, makes every row taller.
    QFont big = m_grid->font();
    big.setPointSize(big.pointSize() * 2);
    m_grid->Columns()[2]->setFont(big);
    QCOMPARE(m_grid->RowHeight(), 6 + QFontMetrics(big).height());
    QVERIFY(m_grid->RowHeight() > rh);
    m_grid->Columns()[2]->setFont(m_grid->font());
    QCOMPARE(m_grid->RowHeight(), rh);
    m_grid->setFont(big);
    QCOMPARE(m_grid->RowHeight(), 6 + QFontMetrics(big).height());
}

void TestGrid::deleteColumnMovesSelection()
{
    m_grid->Columns().GetItem(1)->setFieldName(QStringLiteral("REF")); // REF twice, left of PRIX
    m_grid->setSelectedIndex(2);
    m_grid->DeleteColumn(QStringLiteral("ref"));
    QCOMPARE(m_grid->Columns().Count(), 1);
    QCOMPARE(m_grid->Columns().GetItem(0)->FieldName(), QStringLiteral("PRIX"));
    QCOMPARE(m_grid->SelectedIndex(), 0);
    QCOMPARE(m_grid->ColumnIndex(QStringLiteral("prix")), 0);
    QCOMPARE(m_grid->ColumnIndex(QStringLiteral("REF")), -1);
}

void TestGrid::assignKeepsOneTitlePerColumn()
{
    TFieldColumn *a = m_grid->Columns().GetItem(0);
    TFieldColumn *b = m_grid->Columns().GetItem(1);
    a->Title()->setCaption(QStringLiteral("Référence"));
    a->Title()->setAlignment(taCenter);
    a->setWidth(120);
    b->Assign(*a);
    QVERIFY(a->Title() != b->Title());
    QCOMPARE(b->Title()->Column(), b);
    QCOMPARE(b->Title()->Caption(), QStringLiteral("Référence"));
    QCOMPARE(b->Title()->Alignment(), taCenter);
    QCOMPARE(b->Width(), 120);
    QCOMPARE(b->FieldName(), QStringLiteral("D")); // the field stays the column's own
    a->Title()->setCaption(QStringLiteral("Réf."));
    QCOMPARE(b->Title()->Caption(), QStringLiteral("Référence"));
    m_grid->DeleteColumn(QStringLiteral("REF"));
    QCOMPARE(m_grid->Columns().GetItem(0)->Title()->Caption(), QStringLiteral("Référence"));
    paint(); // the remaining column's title is intact

    // Copying a whole column list keeps the fields.
    TProGrid other;
    other.setDataSource(m_data->ds);
    other.setColumns(m_grid->Columns());
    QCOMPARE(other.Columns().Count(), 2);
    QCOMPARE(other.Columns().GetItem(0)->FieldName(), QStringLiteral("D"));
    QVERIFY(other.Columns().GetItem(0)->Title() != m_grid->Columns().GetItem(0)->Title());
}

void TestGrid::columnNeverKeepsADestroyedField()
{
    TFieldColumn *c = m_grid->Columns().GetItem(1);
    TField *before = c->Field();
    QVERIFY(before);
    m_data->X->Close();
    m_data->X->Open();
    TField *after = c->Field();
    QVERIFY(after);
    QVERIFY(m_data->X->Fields().contains(after));
    QCOMPARE(after->AsString(), QStringLiteral("Café"));
    paint();
    // A data source whose dataset is freed leaves the column without a field.
    auto *ds = new TDataSource(m_form.get());
    {
        TClientDataSet mem;
        mem.FieldDefs() << TFieldDef(QStringLiteral("D"), ftString, 20);
        mem.CreateDataSet();
        ds->setDataSet(&mem);
        m_grid->setDataSource(ds);
        QVERIFY(c->Field());
    }
    QCOMPARE(c->Field(), nullptr);
    paint();
}

void TestGrid::mouseMovesRecordAndResizesColumns()
{
    int downs = 0, clicks = 0;
    m_grid->OnMouseDown = [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
    m_grid->OnClick = [&](QObject *) { ++clicks; };
    QWidget *vp = m_grid->viewport();
    // A click on the fourth row makes its record current and selects the clicked column.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(m_grid->ColumnLeft(2) + 10, rowTop(3) + 5));
    QCOMPARE(m_data->X->RecNo(), 4);
    QCOMPARE(m_grid->SelectedIndex(), 2);
    QCOMPARE(downs, 1);
    QCOMPARE(clicks, 1);
    QVERIFY(m_grid->hasFocus());

    // A press on a title edge starts a resize: no move, no OnMouseDown.
    const int edge = m_grid->ColumnLeft(1);
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(edge, 10));
    QCOMPARE(m_data->X->RecNo(), 4);
    QCOMPARE(downs, 1);
    QTest::mouseMove(vp, QPoint(edge - 60, 10));
    QCOMPARE(m_grid->Columns().GetItem(0)->Width(), 40);
    QTest::mouseMove(vp, QPoint(m_grid->ColumnLeft(0) + 10, 10)); // 15 pixels at most: refused
    QCOMPARE(m_grid->Columns().GetItem(0)->Width(), 40);
    QTest::mouseMove(vp, QPoint(m_grid->ColumnLeft(0) + 16, 10));
    QCOMPARE(m_grid->Columns().GetItem(0)->Width(), 16);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(m_grid->ColumnLeft(0) + 16, 10));
    QCOMPARE(clicks, 1);
    m_grid->Columns().GetItem(0)->setMinWidth(30);
    QCOMPARE(m_grid->Columns().GetItem(0)->Width(), 30);
    m_grid->Columns().GetItem(0)->setMaxWidth(60);
    m_grid->Columns().GetItem(0)->setWidth(90);
    QCOMPARE(m_grid->Columns().GetItem(0)->Width(), 60);
}

void TestGrid::keysAndWheel()
{
    m_grid->setFocus();
    QTest::keyClick(m_grid, Qt::Key_Down);
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_data->X->RecNo(), 3);
    QTest::keyClick(m_grid, Qt::Key_Up);
    QCOMPARE(m_data->X->RecNo(), 2);
    QTest::keyClick(m_grid, Qt::Key_Right);
    QTest::keyClick(m_grid, Qt::Key_Return);
    QCOMPARE(m_grid->SelectedIndex(), 2);
    QTest::keyClick(m_grid, Qt::Key_Return); // the last column stays selected
    QCOMPARE(m_grid->SelectedIndex(), 2);
    QTest::keyClick(m_grid, Qt::Key_Left);
    QCOMPARE(m_grid->SelectedIndex(), 1);

    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 60), m_grid->mapToGlobal(QPointF(50, 60)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_grid->viewport(), &e);
    };
    wheel(-120);
    QCOMPARE(m_data->X->RecNo(), 3);
    wheel(120);
    QCOMPARE(m_data->X->RecNo(), 2);
    auto *other = new QLineEdit(m_form.get());
    other->show();
    other->setFocus();
    wheel(-120); // without the focus the wheel does nothing
    QCOMPARE(m_data->X->RecNo(), 2);
}

// Esc in the grid, or in an edit laid over one of its cells, of a dialog: a row being edited
// is given up first and the dialog stays; with nothing to give up the dialog is cancelled.
void TestGrid::escapeGivesUpTheRowThenReachesTheDialog_data()
{
    QTest::addColumn<bool>("inCellEdit");
    QTest::addColumn<bool>("rowEdited");
    QTest::newRow("grid, nothing edited") << false << false;
    QTest::newRow("grid, a row edited") << false << true;
    QTest::newRow("edit over a cell, nothing edited") << true << false;
    QTest::newRow("edit over a cell, a row edited") << true << true;
}

void TestGrid::escapeGivesUpTheRowThenReachesTheDialog()
{
    QFETCH(bool, inCellEdit);
    QFETCH(bool, rowEdited);
    QDialog dialog;
    auto *grid = new TProGrid(&dialog);
    grid->setGeometry(0, 0, 300, 200);
    FormData *data = makeTriplet(&dialog, QStringLiteral("SELECT * FROM T_GRID ORDER BY CODE"));
    grid->setDataSource(data->ds);
    grid->AddColumn()->setFieldName(QStringLiteral("D"));
    data->X->Open();
    auto *cell = new QLineEdit(grid->viewport());
    cell->setGeometry(0, 20, 100, 20);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *typing = inCellEdit ? static_cast<QWidget *>(cell) : grid;
    typing->setFocus();
    if (rowEdited) {
        data->X->Edit();
        data->X->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("Moka"));
    }

    QTest::keyClick(typing, Qt::Key_Escape);
    QCOMPARE(dialog.isVisible(), rowEdited);
    QCOMPARE(data->X->State(), dsBrowse);
    QCOMPARE(data->X->FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("Café"));
    if (rowEdited) { // and the next Esc is the dialog's
        QTest::keyClick(typing, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(data->applied.isEmpty());
}

// A handler is told which row the grid paints in the selection's colours (the current one,
// focused or not), so that its own colours never hide that row's text.
void TestGrid::onDrawPaintsEachCell_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("grid without the focus") << false;
    QTest::newRow("grid with the focus") << true;
}

void TestGrid::onDrawPaintsEachCell()
{
    QFETCH(bool, focused);
    QStringList seen;
    QList<TPaintState> states;
    m_grid->OnDraw = [&](QObject *, const QRect &, int col, TFieldColumn *column, TPaintState state,
                         QPainter &) {
        // Every cell is painted with its own record readable through the fields.
        if (col == 0) {
            seen << m_data->X->FieldByName(QStringLiteral("REF"))->AsString();
            states << state;
        }
        column->LockDrawing = col == 1;
    };
    if (focused)
        m_grid->setFocus();
    else
        m_grid->clearFocus();
    QTRY_COMPARE(m_grid->hasFocus(), focused);
    m_data->X->Next();
    paint();
    QCOMPARE(seen, (QStringList{"AA1", "AB2", "AB3", "BC1", "BC2"}));
    const TPaintState current = focused ? psFocused : psSelected;
    QCOMPARE(states, (QList<TPaintState>{psNone, current, psNone, psNone, psNone}));
    QCOMPARE(m_data->X->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("AB2"));
}

namespace
{

// The 5,000 lines of T_BIG read 100 at a time, in a grid of their own, shown.
struct BigList {
    TSQLQuery big;
    TDataSource src;
    TProGrid grid;
    explicit BigList(const QString &sql, const QString &countSql = QString())
    {
        big.setSQL(sql);
        big.setCountSQL(countSql);
        if (big.Params().FindParam(QStringLiteral("M")))
            big.ParamByName(QStringLiteral("M"))->setAsInteger(0);
        big.setPacketRecords(100);
        src.setDataSet(&big);
        big.Open();
        grid.resize(300, 400);
        grid.setDataSource(&src);
        grid.AddColumn()->setFieldName(QStringLiteral("LIB"));
        grid.show();
    }
};

// A list whose count keeps the server busy a while (every pair of rows): its end comes first.
struct LateCountedList : BigList {
    LateCountedList()
        : BigList(QStringLiteral("SELECT * FROM T_BIG ORDER BY CODE"),
                  QStringLiteral(
                      "SELECT COUNT(*) / 200 FROM T_BIG A CROSS JOIN (SELECT FIRST 200 CODE FROM T_BIG) B"))
    {
    }
};

} // namespace

void TestGrid::largeTableReadOnDemand()
{
    BigList list(QStringLiteral("SELECT * FROM T_BIG ORDER BY CODE"));
    TSQLQuery &big = list.big;
    TProGrid &grid = list.grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(!big.IsFetchComplete());
    const int rows = grid.RowCount();
    QVERIFY(rows > 5);
    for (int i = 0; i < 10; ++i)
        grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(big.RecNo(), 1 + 10 * rows);
    QVERIFY2(big.RecordCount() < 5000, "the grid must not read the whole table");
    QImage img;
    grid.PaintTo(img);
    QCOMPARE(grid.DataLink->RecordCount(), rows);
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(big.RecNo(), 1 + 9 * rows);
    QCOMPARE(big.FieldByName(QStringLiteral("LIB"))->AsString(),
             QStringLiteral("Ligne %1").arg(1 + 9 * rows));
}

void TestGrid::thumbAtTheBottomShowsTheTrueLastRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("firstCode"); // code of record 1; the next ones step by one
    QTest::addColumn<int>("step");
    QTest::newRow("ascending") << "SELECT * FROM T_BIG ORDER BY CODE" << 1 << 1;
    QTest::newRow("descending, by position") << "SELECT CODE, LIB FROM T_BIG B ORDER BY 1 DESC" << 5000 << -1;
    QTest::newRow("ascending by a column, written in full")
        << "SELECT B.LIB, B.CODE FROM T_BIG B WHERE B.CODE > :M ORDER BY B.CODE ASC" << 1 << 1;
}

// Dragged to the bottom, the grid shows the last rows of the result at once, read from the
// end; the rows between are read when shown, and every row once when the whole list is
// needed.
void TestGrid::thumbAtTheBottomShowsTheTrueLastRows()
{
    QFETCH(QString, sql);
    QFETCH(int, firstCode);
    QFETCH(int, step);
    const auto lib = [&](int recNo) {
        return QStringLiteral("Ligne %1").arg(firstCode + (recNo - 1) * step);
    };
    BigList list(sql);
    TSQLQuery &big = list.big;
    TProGrid &grid = list.grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int rows = grid.RowCount();
    QVERIFY(rows > 5);

    QScrollBar *bar = grid.verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum());
    bar->setSliderDown(false);
    // The last row at once; its place in the list, and the thumb's, once the rows are counted.
    QCOMPARE(big.FieldByName(QStringLiteral("LIB"))->AsString(), lib(5000));
    QTRY_COMPARE(big.RecNo(), 5000);
    QCOMPARE(big.RecordCount(), 5000);
    QCOMPARE(bar->maximum(), 5000);
    QCOMPARE(bar->value(), 5000);
    QVERIFY2(!big.IsFetchComplete(), "the rows before the last screen are not read");
    QImage img;
    grid.PaintTo(img);
    const int col = grid.Model()->columnOf(QStringLiteral("LIB"));
    for (int r = 5000 - rows; r < 5000; ++r)
        QCOMPARE(grid.Model()->data(grid.Model()->index(r, col)).toString(), lib(r + 1));

    // Paging up past the rows read from the end, a jump to the middle, the first rows.
    for (int i = 0; i < 20; ++i)
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(big.FieldByName(QStringLiteral("LIB"))->AsString(), lib(big.RecNo()));
    grid.PaintTo(img);
    big.setRecNo(2500);
    QCOMPARE(big.FieldByName(QStringLiteral("LIB"))->AsString(), lib(2500));
    big.First();
    QCOMPARE(big.FieldByName(QStringLiteral("LIB"))->AsString(), lib(1));

    // A search needs every row: each is there once, in order.
    QVERIFY(big.Locate(QStringLiteral("LIB"), lib(4321)));
    QCOMPARE(big.RecNo(), 4321);
    QVERIFY(big.IsFetchComplete());
    QCOMPARE(big.RecordCount(), 5000);
    const TField *f = big.FieldByName(QStringLiteral("LIB"));
    for (int r = 0; r < 5000; ++r)
        if (big.valueAt(r, f).toString() != lib(r + 1))
            QFAIL(qPrintable(
                QStringLiteral("record %1 holds %2").arg(r + 1).arg(big.valueAt(r, f).toString())));
}

void TestGrid::endShownBeforeTheCount_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("pages");
    QTest::newRow("the count comes while the end is shown") << QStringLiteral("wait") << 2;
    // Past the rows read from the end: the rows before them are read from the end too.
    QTest::newRow("paged up past the end, then counted") << QStringLiteral("wait") << 12;
    QTest::newRow("thumb dragged within the end") << QStringLiteral("thumb") << 0;
}

// The end of a list read before its rows are counted: what the operator sees, and where the
// thumb takes him, do not change when the count comes and places the rows.
void TestGrid::endShownBeforeTheCount()
{
    QFETCH(QString, step);
    QFETCH(int, pages);
    LateCountedList list;
    TSQLQuery &big = list.big;
    TProGrid &grid = list.grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const TField *lib = big.FieldByName(QStringLiteral("LIB"));
    const auto line = [](int recNo) { return QStringLiteral("Ligne %1").arg(recNo); };
    QScrollBar *bar = grid.verticalScrollBar();
    const auto dragTo = [bar](int pos) {
        bar->setSliderDown(true);
        bar->setSliderPosition(pos);
        bar->setSliderDown(false);
    };
    dragTo(bar->maximum());
    QCOMPARE(lib->AsString(), line(5000));
    if (step == QLatin1String("wait")) {
        const int rows = grid.RowCount();
        for (int i = 0; i < pages; ++i) {
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            // Each screen shows the lines that come before the one it showed, in order.
            QCOMPARE(lib->AsString(), line(5000 - (i + 1) * rows));
            const int first = grid.DataLink->FirstRecord();
            const int top = big.valueAt(first, lib).toString().mid(6).toInt();
            for (int r = 1; r < grid.DataLink->RecordCount(); ++r)
                QCOMPARE(big.valueAt(first + r, lib).toString(), line(top + r));
            QCOMPARE(bar->value(), big.RecNo());
        }
        if (pages * rows > 100)
            QVERIFY2(big.RecordCount() < 5000, "paging up from the end waited for the count");
        const QString current = lib->AsString();
        const QString top = big.valueAt(grid.DataLink->FirstRecord(), lib).toString();
        const int active = grid.DataLink->ActiveRecord();
        QTRY_COMPARE(big.RecordCount(), 5000);
        QCOMPARE(lib->AsString(), current);
        QCOMPARE(grid.DataLink->ActiveRecord(), active);
        QCOMPARE(big.valueAt(grid.DataLink->FirstRecord(), lib).toString(), top);
        QCOMPARE(line(big.RecNo()), current);
    } else {
        dragTo(bar->maximum() - 10);
        QCOMPARE(lib->AsString(), line(4990));
        QTRY_COMPARE(big.RecordCount(), 5000);
        QCOMPARE(big.RecNo(), 4990);
    }
    QCOMPARE(bar->maximum(), 5000);
    QCOMPARE(bar->value(), big.RecNo());
}

// A cached list opened on its end, as the document lists are: its last line current at the
// bottom of the screen; each page up, arrow up and the wheel show the lines just before, read
// from the end without the table read whole; the thumb at the top shows the first line, at the
// bottom the last again.
void TestGrid::clientListOpenedOnItsEnd()
{
    TSQLQuery big;
    big.setSQL(QStringLiteral("SELECT * FROM T_BIG ORDER BY CODE"));
    TDataSetProvider provider;
    provider.setDataSet(&big);
    TClientDataSet list;
    list.SetProvider(&provider);
    list.setPacketRecords(100);
    TDataSource src;
    src.setDataSet(&list);
    list.OpenAtEnd();
    TProGrid grid;
    grid.resize(300, 400);
    grid.setDataSource(&src);
    grid.AddColumn()->setFieldName(QStringLiteral("LIB"));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const TField *lib = list.FieldByName(QStringLiteral("LIB"));
    const auto line = [](int n) { return QStringLiteral("Ligne %1").arg(n); };
    const int rows = grid.RowCount();
    QVERIFY(rows > 5);
    QCOMPARE(lib->AsString(), line(5000));
    QCOMPARE(grid.DataLink->ActiveRecord(), rows - 1);
    // Each screen shows, in order, the lines just before those it showed.
    const auto screenInOrder = [&] {
        const int first = grid.DataLink->FirstRecord();
        const int top = list.valueAt(first, lib).toString().mid(6).toInt();
        for (int r = 1; r < grid.DataLink->RecordCount(); ++r)
            if (list.valueAt(first + r, lib).toString() != line(top + r))
                return false;
        return true;
    };
    QScrollBar *bar = grid.verticalScrollBar();
    for (int i = 1; i <= 12; ++i) {
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(lib->AsString(), line(5000 - i * rows));
        QVERIFY(screenInOrder());
    }
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(lib->AsString(), line(5000 - 12 * rows - 1));
    QVERIFY(screenInOrder());
    QVERIFY2(list.RecordCount() < 5000, "paging up read the whole table");
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(lib->AsString(), line(1));
    QVERIFY(screenInOrder());
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(lib->AsString(), line(5000));
    QVERIFY(screenInOrder());
    QVERIFY2(list.RecordCount() < 5000, "the first and last lines read the whole table");
}

// Counts the paints of each widget it watches.
class PaintCount : public QObject
{
public:
    QHash<QObject *, int> paints;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints[o];
        return false;
    }
};

// A row added to a list wider than the grid moves the vertical thumb: that bar is repainted,
// the horizontal one, which has not changed, is left alone. The vertical bar appears with the
// second row.
void TestGrid::rowAddedRepaintsOnlyTheVerticalBar()
{
    QVERIFY(m_folder.exec(
        QStringLiteral("CREATE TABLE T_BARS (CODE INTEGER NOT NULL PRIMARY KEY, LIB VARCHAR(20))")));
    QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_BARS VALUES (1, 'Un')")));
    QWidget form;
    form.resize(300, 240);
    auto *grid = new TProGrid(&form);
    grid->setGeometry(0, 0, 300, 240);
    FormData *data = makeTriplet(&form, QStringLiteral("SELECT * FROM T_BARS ORDER BY CODE"));
    grid->setDataSource(data->ds);
    for (const char *name : {"CODE", "LIB"}) {
        TFieldColumn *c = grid->AddColumn();
        c->setFieldName(QString::fromLatin1(name));
        c->setWidth(200);
    }
    QVERIFY(showActive(&form));
    QScrollBar *vertical = grid->verticalScrollBar(), *horizontal = grid->horizontalScrollBar();
    QVERIFY(!vertical->isVisible());
    QVERIFY(horizontal->isVisible());
    PaintCount count;
    vertical->installEventFilter(&count);
    horizontal->installEventFilter(&count);
    const auto addRow = [data](int Code) {
        data->X->Append();
        data->X->FieldByName(QStringLiteral("CODE"))->setAsInteger(Code);
        data->X->FieldByName(QStringLiteral("LIB"))->setAsString(QStringLiteral("Ligne %1").arg(Code));
        data->X->Post();
    };
    addRow(2);
    QTRY_VERIFY(vertical->isVisible());
    QTRY_VERIFY(count.paints.value(vertical) > 0);
    for (int code = 3; code <= 5; ++code) {
        QTest::qWait(20);
        count.paints.clear();
        addRow(code);
        QTRY_VERIFY(count.paints.value(vertical) > 0);
        QTest::qWait(20);
        QCOMPARE(vertical->maximum(), code);
        QCOMPARE(count.paints.value(horizontal), 0);
    }
}

void TestGrid::repaintShowsWhatAFreshGridShows_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("caption") << QStringLiteral("caption");
    QTest::newRow("column width") << QStringLiteral("width");
    QTest::newRow("title font") << QStringLiteral("titleFont");
    QTest::newRow("title alignment") << QStringLiteral("alignment");
    QTest::newRow("column colour") << QStringLiteral("colour");
    QTest::newRow("title colours") << QStringLiteral("titleColours");
    QTest::newRow("grid size") << QStringLiteral("size");
    QTest::newRow("column wider than the grid") << QStringLiteral("wide");
    QTest::newRow("value of a row") << QStringLiteral("value");
    QTest::newRow("current row and column") << QStringLiteral("current");
}

// The grid keeps its title and its cell texts as painted: whatever changes, a paint shows
// what a grid painting everything for the first time shows.
void TestGrid::repaintShowsWhatAFreshGridShows()
{
    QFETCH(QString, change);
    const auto apply = [&change, this](TProGrid *Grid) {
        TFieldColumn *d = Grid->Columns()[1];
        if (change == QLatin1String("caption")) {
            d->Title()->setCaption(QStringLiteral("Désignation"));
        } else if (change == QLatin1String("width")) {
            d->setWidth(140);
        } else if (change == QLatin1String("titleFont")) {
            QFont f = d->Title()->Font();
            f.setBold(true);
            d->Title()->setFont(f);
        } else if (change == QLatin1String("alignment")) {
            d->Title()->setAlignment(taRightJustify);
        } else if (change == QLatin1String("colour")) {
            d->setColor(QColor(0xEE, 0xFF, 0xEE));
        } else if (change == QLatin1String("titleColours")) {
            Grid->setTitleStartColor(QColor(0xCC, 0xDD, 0xFF));
        } else if (change == QLatin1String("size")) {
            Grid->resize(300, 200);
        } else if (change == QLatin1String("wide")) {
            Grid->resize(140, 90);
            d->setWidth(6000);
        } else if (Grid == m_grid) {
            // The dataset is shared: the second grid only paints what the first one's change left.
            if (change == QLatin1String("value")) {
                m_data->X->Next();
                m_data->X->Edit();
                m_data->X->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("Chocolat"));
                m_data->X->Post();
                m_data->X->First();
            } else {
                m_data->X->Next();
                m_data->X->Next();
                Grid->setSelectedIndex(2);
            }
        } else if (change == QLatin1String("current")) {
            Grid->setSelectedIndex(2);
        }
    };
    const QImage before = paint();
    apply(m_grid);
    const QImage after = paint();
    QVERIFY(after != before);

    auto *fresh = new TProGrid(m_form.get());
    fresh->setGeometry(m_grid->geometry());
    fresh->setDataSource(m_data->ds);
    for (const char *name : {"REF", "D", "PRIX"}) {
        TFieldColumn *c = fresh->AddColumn();
        c->setFieldName(QString::fromLatin1(name));
        c->setWidth(100);
    }
    fresh->show();
    apply(fresh);
    QTRY_COMPARE(fresh->viewport()->size(), m_grid->viewport()->size());
    QImage expected;
    fresh->PaintTo(expected);
    if (change == QLatin1String("value")) // the other tests read the table as it was
        QVERIFY(m_folder.exec(QStringLiteral("UPDATE T_GRID SET D = 'Thé' WHERE CODE = 2")));
    QCOMPARE(after, expected);
}

namespace
{
// What the viewport has shown: each paint's region taken from the picture that paint made.
class ShownPicture : public QObject
{
public:
    explicit ShownPicture(TProGrid *Grid) : m_grid(Grid) { Grid->viewport()->installEventFilter(this); }
    QImage screen;
    QRegion painted; // since the last clear
    QRegion drawn;   // of that, what the grid painted anew in its picture
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Paint || m_inside)
            return false;
        const QRegion region = static_cast<QPaintEvent *>(e)->region();
        // The grid paints the event (through the scroll area's own filter), then its picture is read.
        m_inside = true;
        QCoreApplication::sendEvent(o, e);
        m_inside = false;
        drawn += m_grid->LastPainted();
        const QImage last = m_grid->LastPaint();
        if (screen.size() != last.size())
            screen = QImage(last.size(), last.format());
        QPainter p(&screen);
        p.setClipRegion(region);
        p.drawImage(0, 0, last);
        painted += region;
        return true;
    }

private:
    TProGrid *m_grid;
    bool m_inside = false;
};

// An opaque widget of one colour, as a line's editor laid over a grid's row.
class PlainWidget : public QWidget
{
public:
    PlainWidget(QWidget *Parent, const QColor &Colour) : QWidget(Parent), m_colour(Colour)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};
} // namespace

void TestGrid::dataChangeRepaintsOnlyItsRows_data()
{
    QTest::addColumn<QString>("change");
    // What is painted again: "few" (the current row before and after), "rows" (rows only, the
    // title left as it is) or "whole".
    QTest::addColumn<QString>("painted");
    QTest::newRow("row appended") << QStringLiteral("append") << QStringLiteral("few");
    // Each line a till rings: the rows painted for the line before stay as they are.
    QTest::newRow("row appended after others") << QStringLiteral("append again") << QStringLiteral("few");
    QTest::newRow("value of a middle row") << QStringLiteral("value") << QStringLiteral("few");
    QTest::newRow("last row deleted") << QStringLiteral("delete") << QStringLiteral("few");
    QTest::newRow("current row moved") << QStringLiteral("move") << QStringLiteral("few");
    QTest::newRow("row appended while editing another") << QStringLiteral("insert") << QStringLiteral("few");
    QTest::newRow("other rows read") << QStringLiteral("reopen") << QStringLiteral("rows");
    // A till's ring holds the controls while it posts and reads the line again.
    QTest::newRow("row appended, the controls held")
        << QStringLiteral("held append") << QStringLiteral("few");
    QTest::newRow("editing begun, the controls held") << QStringLiteral("held edit") << QStringLiteral("few");
    // A ticket given its code reads its lines again before its first line is added.
    QTest::newRow("read again and a row appended, the controls held")
        << QStringLiteral("held reread") << QStringLiteral("few");
    QTest::newRow("other columns read") << QStringLiteral("columns") << QStringLiteral("whole");
}

// A change of the data shows again only the rows it changed (a line rung at a till draws its
// row, not the whole ticket), and the viewport then shows what a whole paint shows.
void TestGrid::dataChangeRepaintsOnlyItsRows()
{
    QFETCH(QString, change);
    QFETCH(QString, painted);
    TDataSet *x = m_data->X;
    // The row to change made the current one first.
    if (change == QLatin1String("value")) {
        x->Next();
        x->Next();
    } else if (change == QLatin1String("delete")) {
        x->Last();
    }
    ShownPicture shown(m_grid);
    m_grid->viewport()->update();
    QTRY_VERIFY(!shown.screen.isNull());
    QTest::qWait(20);
    const auto appendRow = [x](int Code) {
        x->Append();
        x->FieldByName(QStringLiteral("CODE"))->setAsInteger(Code);
        x->FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral("CD%1").arg(Code));
        x->Post();
    };
    if (change == QLatin1String("append again"))
        for (const int code : {7, 8}) {
            shown.painted = QRegion();
            appendRow(code);
            QTRY_VERIFY(!shown.painted.isEmpty());
            QTest::qWait(20);
        }
    shown.painted = QRegion();
    if (change == QLatin1String("append again")) {
        appendRow(6);
    } else if (change == QLatin1String("append") || change == QLatin1String("insert")) {
        x->Append();
        x->FieldByName(QStringLiteral("CODE"))->setAsInteger(6);
        x->FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral("CD1"));
        if (change == QLatin1String("append"))
            x->Post();
    } else if (change == QLatin1String("value")) {
        x->Edit();
        x->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("Chocolat"));
        x->Post();
    } else if (change == QLatin1String("delete")) {
        x->Delete();
    } else if (change == QLatin1String("move")) {
        x->Next();
    } else if (change == QLatin1String("held append")) {
        const TControlsHeld held(x);
        x->Append();
        x->FieldByName(QStringLiteral("CODE"))->setAsInteger(6);
        x->FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral("CD1"));
        x->Post();
    } else if (change == QLatin1String("held edit")) {
        const TControlsHeld held(x);
        x->Edit();
    } else if (change == QLatin1String("held reread")) {
        const TControlsHeld held(x);
        x->Close();
        x->Open();
        x->Append();
        x->FieldByName(QStringLiteral("CODE"))->setAsInteger(6);
        x->FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral("CD1"));
        x->Post();
    } else if (change == QLatin1String("columns")) {
        x->Close();
        m_data->Q->setSQL(QStringLiteral("SELECT CODE, REF, PRIX FROM T_GRID ORDER BY CODE"));
        x->Open();
    } else {
        m_data->X->Close();
        m_data->Q->setSQL(QStringLiteral("SELECT * FROM T_GRID WHERE CODE > 2 ORDER BY CODE DESC"));
        m_data->X->Open();
    }
    QTRY_VERIFY(!shown.painted.isEmpty());
    QTest::qWait(20);
    QImage expected;
    m_grid->PaintTo(expected);
    const QRect all = m_grid->viewport()->rect();
    const bool whole = (QRegion(all) - shown.painted).isEmpty();
    int area = 0;
    for (const QRect &r : shown.painted)
        area += r.width() * r.height();
    // Put back for the other tests.
    if (x->State() == dsInsert || x->State() == dsEdit)
        x->Cancel();
    m_folder.exec(QStringLiteral("DELETE FROM T_GRID WHERE CODE IN (6, 7, 8)"));
    m_folder.exec(QStringLiteral("UPDATE T_GRID SET D = 'Jus' WHERE CODE = 3"));
    m_folder.exec(QStringLiteral("UPDATE OR INSERT INTO T_GRID VALUES (5, 'BC2', 'Soda', 2.5)"));

    QCOMPARE(shown.screen, expected);
    QCOMPARE(whole, painted == QLatin1String("whole"));
    // Two rows at most (the current one before and after), each with the lines it shares with
    // its neighbours.
    if (painted == QLatin1String("few"))
        QVERIFY2(
            area <= 2 * (m_grid->RowHeight() + 2) * all.width(),
            qPrintable(
                QStringLiteral("%1 rows painted").arg(double(area) / all.width() / m_grid->RowHeight())));
}

void TestGrid::rowsMovedByWholeRowsAreNotPaintedAgain_data()
{
    QTest::addColumn<QString>("moves");
    // The most rows a move may paint again (each with the lines it shares with its neighbours);
    // 0 when the whole grid may be.
    QTest::addColumn<int>("rows");
    // The line added and the one that was current.
    QTest::newRow("lines added under a full grid") << QStringLiteral("append") << 2;
    // A ticket's new line: a row being inserted under the others, then written.
    QTest::newRow("lines entered under a full grid") << QStringLiteral("enter") << 2;
    QTest::newRow("several rows down at once") << QStringLiteral("jump down") << 4;
    QTest::newRow("one row up at a time") << QStringLiteral("up") << 2;
    QTest::newRow("several rows up at once") << QStringLiteral("jump up") << 4;
    QTest::newRow("back to the first row") << QStringLiteral("first") << 0;
    // A row edited, then a line added, before the grid paints: the edited row too.
    QTest::newRow("a row changed as the rows move") << QStringLiteral("change") << 3;
    // Editors laid over a row stay where they are as the rows move under them.
    QTest::newRow("a widget laid over the rows") << QStringLiteral("widget") << 3;
    // Rows of different heights do not move as one.
    QTest::newRow("current row of two lines") << QStringLiteral("tall") << 0;
}

// A grid whose rows move by whole rows (a line added under a full ticket, the current record
// taken past an edge) moves the pixels of the rows it showed instead of painting them again.
// After each move its picture and the screen (the window's backing store) show what a whole
// paint shows, and only the rows that show something else were painted.
void TestGrid::rowsMovedByWholeRowsAreNotPaintedAgain()
{
    QFETCH(QString, moves);
    QFETCH(int, rows);
    TDataSet *x = m_data->X;
    const auto restore = qScopeGuard([this] {
        m_folder.exec(QStringLiteral("DELETE FROM T_LINES WHERE CODE > 30"));
        m_folder.exec(QStringLiteral("UPDATE T_LINES SET D = 'Article 27' WHERE CODE = 27"));
    });
    const int inView = m_grid->RowCount();
    QVERIFY(inView > 6 && inView < 25);
    const bool growing = moves == QLatin1String("append") || moves == QLatin1String("enter") ||
                         moves == QLatin1String("widget") || moves == QLatin1String("tall");
    if (moves == QLatin1String("tall"))
        m_grid->setActiveRowLines(2);
    x->Close();
    // A grid that grows starts two rows short of full.
    m_data->Q->setSQL(QStringLiteral("SELECT * FROM T_LINES WHERE CODE <= %1 ORDER BY CODE")
                          .arg(growing ? m_grid->RowCount() - 2 : 30));
    x->Open();
    if (!growing && moves != QLatin1String("jump down")) {
        x->Last();
        if (moves != QLatin1String("first") && moves != QLatin1String("change"))
            x->MoveBy(1 - inView); // the first row shown
    }
    QWidget *widget = nullptr;
    if (moves == QLatin1String("widget")) {
        widget = new PlainWidget(m_grid->viewport(), QColor(255, 0, 255));
        widget->setGeometry(m_grid->ColumnLeft(1) + 2, rowTop(3) + 3, 80, m_grid->RowHeight() - 4);
        widget->show();
    }
    ShownPicture shown(m_grid);
    m_grid->viewport()->update();
    QTRY_VERIFY(!shown.painted.isEmpty());
    QTest::qWait(20);

    int code = 30;
    const auto fill = [&x, &code] {
        ++code;
        x->FieldByName(QStringLiteral("CODE"))->setAsInteger(code);
        x->FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral("N%1").arg(code));
        x->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("Ligne %1").arg(code));
    };
    std::vector<std::pair<QString, std::function<void()>>> steps;
    if (growing && moves != QLatin1String("enter")) {
        for (int i = 0; i < 5; ++i)
            steps.emplace_back(QStringLiteral("line %1 added").arg(i + 1), [&] {
                x->Append();
                fill();
                x->Post();
            });
    } else if (moves == QLatin1String("enter")) {
        for (int i = 0; i < 4; ++i) {
            steps.emplace_back(QStringLiteral("line %1 begun").arg(i + 1), [&] { x->Append(); });
            steps.emplace_back(QStringLiteral("line %1 written").arg(i + 1), [&] {
                fill();
                x->Post();
            });
        }
    } else if (moves == QLatin1String("jump down")) {
        // The current row leaves at the top.
        steps.emplace_back(QStringLiteral("the first row shown to the one under the last"),
                           [&] { x->MoveBy(inView); });
        steps.emplace_back(QStringLiteral("three rows down"), [&] { x->MoveBy(3); });
        steps.emplace_back(QStringLiteral("two rows down"), [&] { x->MoveBy(2); });
    } else if (moves == QLatin1String("up")) {
        for (int i = 0; i < 3; ++i)
            steps.emplace_back(QStringLiteral("row up %1").arg(i + 1), [&] { x->Prior(); });
    } else if (moves == QLatin1String("jump up")) {
        steps.emplace_back(QStringLiteral("three rows up"), [&] { x->MoveBy(-3); });
        steps.emplace_back(QStringLiteral("two rows up"), [&] { x->MoveBy(-2); });
    } else if (moves == QLatin1String("first")) {
        steps.emplace_back(QStringLiteral("first row"), [&] { x->First(); });
    } else if (moves == QLatin1String("change")) {
        steps.emplace_back(QStringLiteral("row edited, then a line added"), [&] {
            x->MoveBy(-3);
            x->Edit();
            x->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("Chocolat"));
            x->Post();
            x->Last();
            x->Append();
            fill();
            x->Post();
        });
    }

    const QPoint origin = m_grid->viewport()->mapTo(m_form.get(), QPoint());
    const int width = m_grid->viewport()->width();
    for (const auto &[name, step] : steps) {
        shown.painted = shown.drawn = QRegion();
        step();
        QTRY_VERIFY2(!shown.painted.isEmpty(), qPrintable(name));
        QTest::qWait(20);
        QImage expected, picture = m_grid->LastPaint();
        m_grid->PaintTo(expected);
        // What lies under the widget is not painted: the widget shows there.
        if (widget)
            for (QImage *image : {&expected, &picture})
                QPainter(image).fillRect(widget->geometry(), QColor(255, 0, 255));
        QString found = FirstDifference(picture, expected);
        QVERIFY2(found.isEmpty(), qPrintable(name + QStringLiteral(", the picture: ") + found));
        const QImage screen =
            m_grid->screen()
                ->grabWindow(m_form->winId(), origin.x(), origin.y(), width, m_grid->viewport()->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        found = FirstDifference(screen, expected);
        QVERIFY2(found.isEmpty(), qPrintable(name + QStringLiteral(", the screen: ") + found));
        int area = 0;
        for (const QRect &r : shown.drawn)
            area += r.width() * r.height();
        // The lines the moved rows share with those left behind are painted again too.
        QVERIFY2(rows == 0 || area <= (rows * (m_grid->RowHeight() + 2) + 4) * width,
                 qPrintable(QStringLiteral("%1: %2 rows painted")
                                .arg(name)
                                .arg(double(area) / width / m_grid->RowHeight())));
    }
}

void TestGrid::countLeavesTheEndAsPainted_data()
{
    QTest::addColumn<bool>("handler");
    QTest::newRow("cells as the grid paints them") << false;
    // A payment list paints its amounts through a handler.
    QTest::newRow("cells painted by a handler") << true;
}

// A list opened on its end is counted aside: when the count comes, the rows shown are the same
// records where they were, and the screen is not painted again (a list window's opening would
// be drawn twice); only the record bar follows.
void TestGrid::countLeavesTheEndAsPainted()
{
    QFETCH(bool, handler);
    LateCountedList list;
    TSQLQuery &big = list.big;
    TProGrid &grid = list.grid;
    TField *lib = big.FieldByName(QStringLiteral("LIB"));
    if (handler)
        grid.OnDraw = [lib](QObject *, const QRect &Rect, int, TFieldColumn *Column, TPaintState,
                            QPainter &Canvas) {
            Column->LockDrawing = true;
            Canvas.setPen(lib->AsString().endsWith(u'7') ? Qt::red : Qt::black);
            Canvas.drawText(Rect, Qt::AlignLeft | Qt::AlignVCenter, lib->AsString());
        };
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    ShownPicture shown(&grid);
    big.Last();
    grid.viewport()->update();
    QTRY_VERIFY((QRegion(grid.viewport()->rect()) - shown.painted).isEmpty());
    QTest::qWait(20);
    QVERIFY2(big.RecordCount() < 5000, "the count came before the end was shown");
    shown.painted = QRegion();
    QTRY_COMPARE(big.RecordCount(), 5000);
    QTest::qWait(50);
    QCOMPARE(grid.verticalScrollBar()->maximum(), 5000);
    QImage expected;
    grid.PaintTo(expected);
    QCOMPARE(shown.screen, expected);
    QVERIFY2(shown.painted.isEmpty(), qPrintable(QStringLiteral("painted again: %1 x %2")
                                                     .arg(shown.painted.boundingRect().width())
                                                     .arg(shown.painted.boundingRect().height())));
}

// A grid paints on the memory a closed grid's picture leaves, larger than its own and painted
// otherwise: what it shows is what it paints on new memory, nothing of the other's left.
void TestGrid::wholePaintCoversEveryPixel_data()
{
    QTest::addColumn<QString>("shape");
    QTest::newRow("rows above the empty end") << QStringLiteral("rows");
    QTest::newRow("row being inserted") << QStringLiteral("insert");
    QTest::newRow("current row of two lines") << QStringLiteral("tall");
    QTest::newRow("rows filling the grid") << QStringLiteral("full");
    QTest::newRow("column without a field") << QStringLiteral("nofield");
    QTest::newRow("translucent column") << QStringLiteral("translucent");
    QTest::newRow("no rows") << QStringLiteral("empty");
}

// A picture painted whole leaves nothing of what it held before: the rows' cells stand for the
// columns' colour above the last row, the columns' colour fills what lies under it.
void TestGrid::wholePaintCoversEveryPixel()
{
    QFETCH(QString, shape);
    TDataSet *X = m_data->X;
    if (shape == QLatin1String("insert")) {
        X->Append();
    } else if (shape == QLatin1String("tall")) {
        m_grid->setActiveRowLines(2);
        X->Next();
    } else if (shape == QLatin1String("full")) {
        m_grid->resize(420, m_grid->PaintedTitleHeight() + 3 * m_grid->RowHeight());
    } else if (shape == QLatin1String("nofield")) {
        m_grid->AddColumn()->setFieldName(QStringLiteral("NOPE"));
    } else if (shape == QLatin1String("translucent")) {
        m_grid->Columns()[1]->setColor(QColor(0, 128, 0, 100));
    } else if (shape == QLatin1String("empty")) {
        X->setFilter(QStringLiteral("CODE = 0"));
        X->setFiltered(true);
    }
    QTRY_VERIFY(m_grid->viewport()->isVisible());
    const QSize size = m_grid->viewport()->size();
    QImage clean(size, QImage::Format_RGB32), stale(size, QImage::Format_RGB32);
    clean.fill(Qt::white);
    stale.fill(QColor(255, 0, 255));
    m_grid->PaintTo(clean);
    m_grid->PaintTo(stale);
    const QString kept = FirstDifference(stale, clean);
    QVERIFY2(kept.isEmpty(), qPrintable(QStringLiteral("what the picture held is left at ") + kept));
}

void TestGrid::pictureOnAClosedGridsMemory()
{
    QTRY_VERIFY(!m_grid->LastPaint().isNull());
    m_form.reset();

    auto form = std::make_unique<QWidget>();
    form->resize(300, 200);
    auto *grid = new TProGrid(form.get());
    grid->setGeometry(0, 0, 300, 200);
    FormData *data = makeTriplet(form.get(), QStringLiteral("SELECT * FROM T_GRID ORDER BY CODE DESC"));
    grid->setDataSource(data->ds);
    for (const char *name : {"D", "PRIX"}) {
        TFieldColumn *c = grid->AddColumn();
        c->setFieldName(QString::fromLatin1(name));
        c->setWidth(80);
    }
    QVERIFY(showActive(form.get()));
    QTRY_COMPARE(grid->LastPaint().size(), grid->viewport()->size());
    QImage expected(grid->viewport()->size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    grid->PaintTo(expected);
    QCOMPARE(grid->LastPaint(), expected);
}

void TestGrid::recordBarDrawnAsTheStyleDrawsIt_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("active");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<qreal>("ratio");
    const int thumb = int(QStyle::SC_ScrollBarSlider), lower = int(QStyle::SC_ScrollBarAddLine);
    QTest::newRow("a ticket's bar, thumb moving down") << QSize(14, 739) << 20 << true << 0 << false << 1.0;
    QTest::newRow("a bar of one band") << QSize(16, 60) << 3 << true << 0 << false << 1.0;
    QTest::newRow("disabled") << QSize(14, 300) << 8 << false << 0 << false << 1.0;
    QTest::newRow("thumb under the mouse") << QSize(14, 300) << 8 << true << thumb << false << 1.0;
    QTest::newRow("thumb held") << QSize(14, 300) << 8 << true << thumb << true << 1.0;
    QTest::newRow("lower arrow pressed") << QSize(14, 300) << 8 << true << lower << true << 1.0;
    QTest::newRow("on a screen of double density") << QSize(14, 400) << 12 << true << 0 << false << 2.0;
}

// The grid's record bar draws its groove once per size and look, and copies it a band at a
// time: whatever the thumb's place and the bar's state, it shows what the application's style
// draws.
void TestGrid::recordBarDrawnAsTheStyleDrawsIt()
{
    QFETCH(QSize, size);
    QFETCH(int, rows);
    QFETCH(bool, enabled);
    QFETCH(int, active);
    QFETCH(bool, pressed);
    QFETCH(qreal, ratio);
    TProGrid grid;
    QScrollBar *bar = grid.verticalScrollBar();
    bar->resize(size);
    bar->setEnabled(enabled);
    QVERIFY(bar->style() != QApplication::style());
    const auto draw = [&](QStyle *Style, int Value) {
        QStyleOptionSlider o;
        o.initFrom(bar);
        o.orientation = Qt::Vertical;
        o.minimum = 1;
        o.maximum = rows;
        o.sliderPosition = o.sliderValue = Value;
        o.singleStep = 1;
        o.pageStep = 5;
        o.subControls = QStyle::SC_All;
        o.activeSubControls = QStyle::SubControls(active);
        if (pressed)
            o.state |= QStyle::State_Sunken;
        QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::magenta);
        QPainter p(&picture);
        Style->drawComplexControl(QStyle::CC_ScrollBar, &o, &p, bar);
        return picture;
    };
    // Twice over: the first drawing of each look draws the groove, the others copy it.
    for (int round = 0; round < 2; ++round)
        for (int value = 1; value <= rows; ++value)
            QCOMPARE(draw(bar->style(), value), draw(QApplication::style(), value));
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
