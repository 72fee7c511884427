#include "documents/lineentry/KeysHeld.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// The keys while an entry row's controls hide and show again under them: a window with a
// header edit before a grid-like frame that holds the row (a search and a price edit, the keys
// in the price). Without the hold, hiding the price hands the keys to the header edit.
class TestKeysHeld : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keysStayOnTheRow_data();
    void keysStayOnTheRow();
    void typedMeanwhileFollowsTheKeys();

private:
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_header = nullptr;
    QFrame *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
    QLineEdit *m_price = nullptr;
};

void TestKeysHeld::init()
{
    m_window = std::make_unique<QWidget>();
    auto *v = new QVBoxLayout(m_window.get());
    m_header = new QLineEdit(m_window.get());
    m_header->setObjectName(QStringLiteral("Header"));
    v->addWidget(m_header);
    m_grid = new QFrame(m_window.get());
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setFocusPolicy(Qt::StrongFocus);
    m_grid->setMinimumSize(300, 100);
    v->addWidget(m_grid);
    m_search = new QLineEdit(m_grid);
    m_search->setObjectName(QStringLiteral("Search"));
    m_price = new QLineEdit(m_grid);
    m_price->setObjectName(QStringLiteral("Price"));
    m_price->move(150, 0);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_price->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m_price);
}

void TestKeysHeld::cleanup()
{
    m_window.reset();
}

void TestKeysHeld::keysStayOnTheRow_data()
{
    QTest::addColumn<QString>("during"); // what the window does while the line is written
    QTest::addColumn<QString>("keys");   // the control with the keys once the line is written
    // The row shown again, nobody placing the keys: they are back where they were.
    QTest::newRow("shown again") << "hide Price, hide Search, show Search, show Price"
                                 << "Price";
    // The window places the keys on the new row's search itself.
    QTest::newRow("placed by the window") << "hide Price, show Search, focus Search, show Price"
                                          << "Search";
    // The price stays hidden: the keys go to the grid, not to the header.
    QTest::newRow("price gone") << "hide Price"
                                << "Grid";
    // The whole row's frame hides and shows again.
    QTest::newRow("frame hidden") << "hide Grid, show Grid"
                                  << "Price";
}

void TestKeysHeld::keysStayOnTheRow()
{
    QFETCH(QString, during);
    QFETCH(QString, keys);
    QStringList passed;
    QObject watching;
    connect(qApp, &QApplication::focusChanged, &watching, [&passed](QWidget *, QWidget *Now) {
        if (Now)
            passed << Now->objectName();
    });
    {
        const TKeysHeld held;
        for (const QString &step : during.split(QStringLiteral(", "))) {
            auto *w = m_window->findChild<QWidget *>(step.section(QLatin1Char(' '), 1));
            QVERIFY2(w, qPrintable(step));
            if (step.startsWith(QLatin1String("hide")))
                w->hide();
            else if (step.startsWith(QLatin1String("show")))
                w->show();
            else
                w->setFocus();
        }
    }
    QVERIFY2(!passed.contains(QStringLiteral("Header")), qPrintable(passed.join(QLatin1Char(' '))));
    QCOMPARE(QApplication::focusWidget()->objectName(), keys);
    // The stand-in is gone with the hold.
    QVERIFY(!m_window->findChild<QWidget *>(QStringLiteral("KeysHeld")));
}

void TestKeysHeld::typedMeanwhileFollowsTheKeys()
{
    {
        const TKeysHeld held;
        m_price->hide();
        m_search->hide();
        // Keys typed while the line is written reach whatever holds them then.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("CO"));
        m_search->show();
        m_search->setFocus();
    }
    QCOMPARE(QApplication::focusWidget(), m_search);
    QTRY_COMPARE(m_search->text(), QStringLiteral("CO"));
    QVERIFY(m_header->text().isEmpty());
}

QTEST_MAIN(TestKeysHeld)
#include "tst_keys_held.moc"
