// A main window's tab widget watched by KeepTabLayoutStill: a label whose text changes on one of
// its pages leaves the layouts around the tab widget alone while the pages ask for the room they
// had; a page that needs more room still gets it.
#include "core/mainwindow/TabLayout.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject
{
public:
    explicit LayoutRequests(QWidget *W) { W->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

} // namespace

class TestTabLayout : public QObject
{
    Q_OBJECT
private slots:
    void pagesTextChange_data();
    void pagesTextChange();
};

void TestTabLayout::pagesTextChange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passedOn");
    QTest::newRow("same room") << QStringLiteral("Total : 12,50") << false;
    QTest::newRow("more room") << QStringLiteral(
                                      "Désignation bien plus longue que la page, qui demande plus de place")
                               << true;
}

void TestTabLayout::pagesTextChange()
{
    QFETCH(QString, text);
    QFETCH(bool, passedOn);
    QWidget top;
    auto *tabs = new QTabWidget(&top);
    KeepTabLayoutStill(tabs);
    (new QVBoxLayout(&top))->addWidget(tabs);
    auto *page = new QWidget;
    auto *label = new QLabel(QStringLiteral("Total : 0,00"), page);
    auto *wide = new QWidget(page);
    wide->setMinimumWidth(250);
    auto *l = new QVBoxLayout(page);
    l->addWidget(label);
    l->addWidget(wide);
    tabs->addTab(page, QStringLiteral("Ticket"));
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QTest::qWait(20);
    LayoutRequests requests(&top);
    label->setText(text);
    QTest::qWait(50);
    QCOMPARE(requests.count > 0, passedOn);
    // What the page asks is what the window gives it.
    QVERIFY(page->width() >= page->minimumSizeHint().width());
    QVERIFY(label->width() >= label->sizeHint().width() || !passedOn);
}

QTEST_MAIN(TestTabLayout)
#include "tst_tab_layout.moc"
