// Where windows and grid columns are left between two openings.
#include "components/ProGrid.h"
#include "core/mainwindow/WindowPlacement.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace
{
const QString Key = QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/Fabrication");

// A form with two edits, shown inside a host as a tab's page is (not a window of its own).
struct TabbedForm {
    QWidget host;
    QWidget *form;
    QLineEdit *first, *second;
    TabbedForm()
    {
        auto *l = new QVBoxLayout(&host);
        form = new QWidget(&host);
        l->addWidget(form);
        auto *fl = new QVBoxLayout(form);
        first = new QLineEdit(form);
        first->setObjectName(QStringLiteral("first"));
        second = new QLineEdit(form);
        second->setObjectName(QStringLiteral("second"));
        fl->addWidget(first);
        fl->addWidget(second);
    }
};

std::unique_ptr<TProGrid> gridOf(const QStringList &fields)
{
    auto g = std::make_unique<TProGrid>();
    for (const QString &f : fields)
        g->Columns().Add()->setFieldName(f);
    return g;
}
} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        QFile::remove(m_dir.filePath(QStringLiteral("registry.ini")));
        Registry::setFileName(m_dir.filePath(QStringLiteral("registry.ini")));
    }

    // A tab's page has no position of its own, but the control the operator was in comes back.
    void tabbedFormKeepsItsActiveControlOnly()
    {
        {
            TabbedForm t;
            t.host.show();
            QVERIFY(QTest::qWaitForWindowActive(&t.host));
            t.second->setFocus();
            QTRY_VERIFY(t.second->hasFocus());
            StoreWindowPlacement(t.form, Key, true);
        }
        Registry r;
        QVERIFY(r.OpenKey(Key, false));
        QVERIFY(!r.ValueExists(QStringLiteral("Width")));
        QCOMPARE(r.ReadString(QStringLiteral("ActiveControl")), QStringLiteral("second"));

        TabbedForm again;
        RestoreWindowPlacement(again.form, Key, true);
        again.host.show();
        QVERIFY(QTest::qWaitForWindowActive(&again.host));
        QTRY_VERIFY(again.second->hasFocus());
    }

    // Widths follow the field each column shows: a column moved, removed or added since the
    // widths were stored, or a damaged entry, never disturbs the others.
    void gridColumnsFollowTheirFields()
    {
        {
            auto g = gridOf({QStringLiteral("REF"), QStringLiteral("D"), QStringLiteral("HT")});
            g->Columns().GetItem(0)->setWidth(111);
            g->Columns().GetItem(1)->setWidth(222);
            g->Columns().GetItem(2)->setWidth(333);
            StoreGridColumns(g.get(), Key);
        }
        Registry::writeValue(Key, QStringLiteral("Columns"),
                             Registry::readValue(Key, QStringLiteral("Columns")) +
                                 QStringLiteral(";TTC=abc;=5"));
        auto g = gridOf({QStringLiteral("HT"), QStringLiteral("TTC"), QStringLiteral("REF")});
        const int untouched = g->Columns().GetItem(1)->Width();
        RestoreGridColumns(g.get(), Key);
        QCOMPARE(g->Columns().GetItem(0)->Width(), 333);
        QCOMPARE(g->Columns().GetItem(1)->Width(), untouched);
        QCOMPARE(g->Columns().GetItem(2)->Width(), 111);
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
