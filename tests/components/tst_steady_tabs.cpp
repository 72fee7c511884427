// The tab widget around a document's pages: a text changing in a page repaints that text, not
// every tab widget around it; what does move (a page that needs more room, a new tab, a new
// size) is still laid out.
#include "components/SteadyTabWidget.h"

#include <QLabel>
#include <QPaintEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// Counts the paints of a widget that cover the whole of it.
class WholePaints : public QObject
{
public:
    explicit WholePaints(QWidget *W) : m_widget(W) { W->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_widget && e->type() == QEvent::Paint &&
            QRegion(m_widget->rect()).subtracted(static_cast<QPaintEvent *>(e)->region()).isEmpty())
            ++count;
        return false;
    }

private:
    QWidget *m_widget;
};

// A window holding the tabs, whose first page holds a label over a stretch.
struct Window {
    QWidget top;
    TSteadyTabWidget *tabs = new TSteadyTabWidget(&top);
    QWidget *page = new QWidget;
    QLabel *label = new QLabel(QStringLiteral("Total HT : 0 000,00"), page);
    Window()
    {
        (new QVBoxLayout(&top))->addWidget(tabs);
        auto *l = new QVBoxLayout(page);
        l->addWidget(label);
        l->addStretch();
        tabs->addTab(page, QStringLiteral("Bon d'entrée"));
        tabs->addTab(new QWidget, QStringLiteral("Règlements"));
        top.resize(500, 300);
        top.show();
    }
    QWidget *stack() const
    {
        return tabs->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    }
};

} // namespace

class TestSteadyTabs : public QObject
{
    Q_OBJECT
private slots:
    void textChangeRepaintsOnlyTheText();
    void whatMovesIsLaidOut();
};

void TestSteadyTabs::textChangeRepaintsOnlyTheText()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    QTest::qWait(20);
    WholePaints tabs(w.tabs);
    WholePaints label(w.label);
    for (int i = 1; i <= 3; ++i) {
        w.label->setText(QStringLiteral("Total HT : %1 000,00").arg(i));
        QTest::qWait(20);
    }
    QTRY_COMPARE(label.count, 3);
    QCOMPARE(tabs.count, 0);
}

void TestSteadyTabs::whatMovesIsLaidOut()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    QTest::qWait(20);

    // a page needing more room than the window has: the window's layout is told
    w.label->setMinimumHeight(600);
    QTRY_VERIFY(w.top.layout()->minimumSize().height() >= 600);

    // a new tab: the bar shows it
    const int bar = w.tabs->tabBar()->width();
    w.tabs->addTab(new QWidget, QStringLiteral("Informations complémentaires"));
    QTRY_VERIFY(w.tabs->tabBar()->width() > bar);

    // a new size: the pages follow it
    w.top.resize(800, 900);
    QTRY_VERIFY(w.stack()->width() > 700);
    QTRY_VERIFY(w.stack()->height() > 750);
}

QTEST_MAIN(TestSteadyTabs)
#include "tst_steady_tabs.moc"
