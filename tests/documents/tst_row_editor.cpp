#include "documents/lineentry/GridRowEditor.h"

#include "components/ProGrid.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoTypes.h"
#include "core/dialogs/qoMessages.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "tests/support/DialogAnswerer.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Rows typed in place over a small grid whose charge list waits for the row to be shown (the
// page it is on may never be): one row, charge 7, on a page not shown yet.
class TestRowEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void choicesReadWhenFirstShown();
    void rowStoredBeforeKeepsItsChoice();
    void emptyGridOffersNewRowAlone();
    void storedRowDeletedOnlyWhenConfirmed_data();
    void storedRowDeletedOnlyWhenConfirmed();
    void rowAtRestPaintsNothing();

private:
    std::unique_ptr<TClientDataSet> m_rows;
    std::unique_ptr<QWidget> m_page;
    TDataSource *m_source = nullptr;
    TGridRowEditor *m_editor = nullptr;
    int m_reads = 0;
};

void TestRowEditor::init()
{
    m_rows = std::make_unique<TClientDataSet>();
    m_rows->FieldDefs() << TFieldDef{QStringLiteral("LIBELLE"), ftString, 30}
                        << TFieldDef{QStringLiteral("CHARGE"), ftInteger};
    m_rows->CreateDataSet();
    m_rows->AppendRecord({QStringLiteral("Facture 1"), 7});
    m_rows->MergeChangeLog();
    m_page = std::make_unique<QWidget>();
    m_page->resize(600, 300);
    m_source = new TDataSource(m_page.get());
    m_source->setDataSet(m_rows.get());
    TProGrid *grid = BoundGrid(m_page.get(), QStringLiteral("G"), m_source,
                               {{QStringLiteral("LIBELLE"), QStringLiteral("Libellé")},
                                {QStringLiteral("CHARGE"), QStringLiteral("Charge")}},
                               150);
    m_reads = 0;
    m_editor = TypedRows(
        grid, m_source,
        {{QStringLiteral("LIBELLE"), {}, {}},
         {QStringLiteral("CHARGE"),
          {},
          [this] {
              ++m_reads;
              return TGridRowEditor::Choices{{5, QStringLiteral("Fret")}, {7, QStringLiteral("Transit")}};
          }}},
        true);
}

void TestRowEditor::cleanup()
{
    m_page.reset();
    m_rows.reset();
}

void TestRowEditor::choicesReadWhenFirstShown()
{
    QCOMPARE(m_reads, 0);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    QCOMPARE(m_reads, 1);
    auto *charge = qobject_cast<TqoDBLookupEdit *>(m_editor->Editor(QStringLiteral("CHARGE")));
    QVERIFY(charge);
    QCOMPARE(charge->text(), QStringLiteral("Transit"));
    m_page->hide();
    m_page->show();
    QCOMPARE(m_reads, 1);
    QCOMPARE(charge->text(), QStringLiteral("Transit"));
}

// The list offered nothing yet: storing the row must not take the empty choice for a code.
void TestRowEditor::rowStoredBeforeKeepsItsChoice()
{
    auto *label = qobject_cast<QLineEdit *>(m_editor->Editor(QStringLiteral("LIBELLE")));
    QVERIFY(label);
    m_rows->Edit();
    m_rows->FieldByName(QStringLiteral("LIBELLE"))->setAsString(QStringLiteral("Facture 2"));
    m_editor->PostPending();
    QCOMPARE(m_rows->State(), dsBrowse);
    QCOMPARE(m_rows->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Facture 2"));
    QCOMPARE(m_rows->FieldByName(QStringLiteral("CHARGE"))->Value(), QVariant(7));
    QCOMPARE(m_reads, 0);
}

// Nothing to type over: "+" alone; once it is clicked the row's editors are offered.
void TestRowEditor::emptyGridOffersNewRowAlone()
{
    m_rows->EmptyDataSet();
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    m_editor->Refresh();
    QVERIFY(m_editor->Add->isVisible());
    QVERIFY(!m_editor->Remove->isVisible());
    QVERIFY(!m_editor->Editor(QStringLiteral("LIBELLE"))->isVisible());
    bool appended = false;
    m_editor->BeforeAppend = [&] { appended = true; };
    m_editor->Add->click();
    QVERIFY(appended);
    QCOMPARE(m_rows->State(), dsInsert);
    QVERIFY(m_editor->Editor(QStringLiteral("LIBELLE"))->isVisible());
    QVERIFY(m_editor->Remove->isVisible());
    // "-" on a row not stored yet drops it without a question
    m_editor->Remove->click();
    QCOMPARE(m_rows->State(), dsBrowse);
    QCOMPARE(m_rows->RecordCount(), 0);
}

void TestRowEditor::storedRowDeletedOnlyWhenConfirmed_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("yes") << int(mrYes) << 0;
    QTest::newRow("no") << int(mrNo) << 1;
}

// "-" on a stored row asks first: Yes drops the change typed on it and the row, No keeps both.
void TestRowEditor::storedRowDeletedOnlyWhenConfirmed()
{
    QFETCH(int, answer);
    QFETCH(int, rowsLeft);
    DialogAnswerer answerer;
    answerer.Expect(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"), answer);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    m_rows->Edit();
    m_rows->FieldByName(QStringLiteral("LIBELLE"))->setAsString(QStringLiteral("Facture 2"));
    m_editor->Remove->click();
    QVERIFY2(answerer.Done(), qPrintable(answerer.Pending()));
    QCOMPARE(answerer.Shown(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?")});
    QCOMPARE(m_rows->RecordCount(), rowsLeft);
    if (rowsLeft) {
        QCOMPARE(m_rows->State(), dsEdit);
        QCOMPARE(m_rows->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Facture 2"));
    } else {
        QCOMPARE(m_rows->State(), dsBrowse);
    }
}

namespace
{
class PaintCount : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        paints += e->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};
} // namespace

// The row's editors shown over the grid, nothing typed: the grid is not drawn again and again
// (its paints once placed the editors, raised each in turn, which had it drawn once more).
void TestRowEditor::rowAtRestPaintsNothing()
{
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    QWidget *label = m_editor->Editor(QStringLiteral("LIBELLE"));
    QVERIFY(label->isVisible());
    QVERIFY(m_editor->Editor(QStringLiteral("CHARGE"))->isVisible());
    label->setFocus();
    QTest::qWait(50);
    auto *grid = m_page->findChild<TProGrid *>(QStringLiteral("G"));
    QVERIFY(grid);
    PaintCount count;
    grid->viewport()->installEventFilter(&count);
    QTest::qWait(300);
    QCOMPARE(count.paints, 0);
}

QTEST_MAIN(TestRowEditor)
#include "tst_row_editor.moc"
