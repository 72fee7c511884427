#include "documents/lineentry/RowEditor.h"

#include "platform/data/ClientDataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// A strip whose charge list waits for the strip to be shown (the page it is on may never be):
// one row, charge 7, under a page not shown yet.
class TestRowEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void choicesReadWhenFirstShown();
    void rowStoredBeforeKeepsItsChoice();

private:
    std::unique_ptr<TClientDataSet> m_rows;
    std::unique_ptr<QWidget> m_page;
    TRowEditor *m_editor = nullptr;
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
    m_editor = new TRowEditor(m_rows.get(),
                              {{QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), TRowEditor::Text, {}},
                               {QStringLiteral("CHARGE"), QStringLiteral("Charge"), TRowEditor::Choice, {}}},
                              true, m_page.get());
    m_reads = 0;
    m_editor->ChoicesWhenShown(QStringLiteral("CHARGE"), [this] {
        ++m_reads;
        return QList<QPair<QVariant, QString>>{{5, QStringLiteral("Fret")}, {7, QStringLiteral("Transit")}};
    });
    m_editor->Follow();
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
    QCOMPARE(m_reads, 1);
    auto *charge = qobject_cast<QComboBox *>(m_editor->Edit(QStringLiteral("CHARGE")));
    QCOMPARE(charge->count(), 2);
    QCOMPARE(charge->currentText(), QStringLiteral("Transit"));
    m_page->hide();
    m_page->show();
    QCOMPARE(m_reads, 1);
    QCOMPARE(charge->count(), 2);
}

// The list offered nothing yet: storing the row must not take the empty box for a choice.
void TestRowEditor::rowStoredBeforeKeepsItsChoice()
{
    auto *label = qobject_cast<QLineEdit *>(m_editor->Edit(QStringLiteral("LIBELLE")));
    label->setText(QStringLiteral("Facture 2"));
    label->setModified(true);
    m_editor->PostRow();
    QCOMPARE(m_rows->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Facture 2"));
    QCOMPARE(m_rows->FieldByName(QStringLiteral("CHARGE"))->Value(), QVariant(7));
    QCOMPARE(m_reads, 0);
}

QTEST_MAIN(TestRowEditor)
#include "tst_row_editor.moc"
