// The tab strip: selection, scroll arrows, close crosses, new-tab button and dragging.
#include "components/IceTabSet.h"
#include "platform/Exceptions.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{

// Gives a point to press inside a tab, 10 pixels left of its middle and half a tab height above
// the strip's bottom edge. A tab starting at 0 and 100 wide gives x = 40. The position comes from
// the tab's current layout, so the tests paint the strip with grab() before calling this.
QPoint centre(const TIceTab *t, const TIceTabSet &s)
{
    return QPoint(t->StartPos() + t->Size() / 2 - 10, s.height() - s.TabHeight() / 2);
}

} // namespace

// Checks the strip with each test building its own. Plain index logic runs on a strip that is
// never shown; whatever depends on positions is shown in a window, and painted with grab() before
// any click is aimed at it.
class TestLookTabs : public QObject
{
    Q_OBJECT
private slots:
    void selection();
    void scrollArrows();
    void selectingBeyondScrollsIntoView();
    void removeTab();
    void disabledTab();
    void closeAndNewTab();
    void dragReorders();
    void longCaptionFits();
};

void TestLookTabs::selection()
{
    TIceTabSet s;
    QSignalSpy selected(&s, &TIceTabSet::tabSelected);
    for (const char *c : {"Employés", "Associés", "Partenaires"})
        s.AddTab(QString::fromUtf8(c));
    // Adding tabs selects none of them; -1 stands for no selection.
    QCOMPARE(s.TabIndex(), -1);
    s.setTabIndex(2);
    QCOMPARE(s.Selected()->Caption(), QStringLiteral("Partenaires"));
    // Stepping wraps round at both ends: from 2 forward to 0, then back to 2.
    s.SelectNext(true);
    QCOMPARE(s.TabIndex(), 0);
    s.SelectNext(false);
    QCOMPARE(s.TabIndex(), 2);
    QVERIFY(!s.Tabs()->Items(0)->Selected());
    // With three tabs, index 3 is one too far: the call throws and the old selection stays,
    // whereas -1 is accepted below and clears it.
    QVERIFY_THROWS_EXCEPTION(Exception, s.setTabIndex(3));
    QCOMPARE(s.TabIndex(), 2);
    s.setTabIndex(-1);
    QCOMPARE(s.Selected(), nullptr);
    int data = 7;
    s.AddTab(QStringLiteral("Serveurs"), -1, &data);
    // The tab is found by the address stored with it, not by the value 7 held there.
    QCOMPARE(s.IndexOfTabData(&data), 3);
    // The three successful selections of a tab must each signal; a lower bound leaves open whether
    // clearing to -1 does too.
    QVERIFY(selected.count() >= 3);
}

void TestLookTabs::scrollArrows()
{
    QWidget w;
    auto *s = new TIceTabSet(&w);
    s->setGeometry(0, 0, 200, 30);
    // Without automatic widths, four long captions overflow the 200 pixels, which is what brings
    // the arrows into play.
    s->setAutoTabWidth(false);
    for (int i = 0; i < 4; ++i)
        s->AddTab(QStringLiteral("Onglet numéro %1").arg(i + 1));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    s->grab();
    QVERIFY(s->VisibleTabs() < 4);
    QCOMPARE(s->FirstIndex(), 0);
    QSignalSpy scrolled(s, &TIceTabSet::scrollButtonClick);
    // The arrows stand in the 33 x 16 area at the right end of the strip.
    const int scrollLeft = s->width() - 34, scrollTop = s->height() / 2 - 8;
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(scrollLeft + 26, scrollTop + 8));
    QCOMPARE(s->FirstIndex(), 1);
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(scrolled.at(0).at(0).value<TScrollButton>(), sbRight);
    s->grab();
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(scrollLeft + 10, scrollTop + 8));
    QCOMPARE(s->FirstIndex(), 0);
}

void TestLookTabs::selectingBeyondScrollsIntoView()
{
    QWidget w;
    auto *s = new TIceTabSet(&w);
    s->setGeometry(0, 0, 200, 30);
    s->setAutoTabWidth(false);
    for (int i = 0; i < 5; ++i)
        s->AddTab(QStringLiteral("Onglet numéro %1").arg(i + 1));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Selecting a tab that lies out of view must move FirstIndex by itself, with no click on an
    // arrow, and selecting the first must bring it back to 0.
    s->setTabIndex(4);
    QVERIFY(s->FirstIndex() > 0);
    QVERIFY(s->Tabs()->Items(4)->Size() > 0);
    s->setTabIndex(0);
    QCOMPARE(s->FirstIndex(), 0);
}

void TestLookTabs::removeTab()
{
    TIceTabSet s;
    TIceTab *a = s.AddTab(QStringLiteral("A"));
    s.AddTab(QStringLiteral("B"));
    TIceTab *c = s.AddTab(QStringLiteral("C"));
    s.setTabIndex(2);
    // Returns the index the tab had. Since the selected tab goes, the selection falls to its left
    // neighbour, from 2 to 1.
    QCOMPARE(s.RemoveTab(c), 2);
    QCOMPARE(s.TabIndex(), 1);
    QCOMPARE(s.Selected()->Caption(), QStringLiteral("B"));
    // The tab is no longer in the strip, so the answer is -1 and the selection is untouched.
    QCOMPARE(s.RemoveTab(c), -1);
    s.RemoveTab(s.Selected());
    QCOMPARE(s.Selected(), a);
    // With the last tab gone there is nothing to fall back on, and the index returns to -1.
    s.RemoveTab(a);
    QCOMPARE(s.TabIndex(), -1);
}

void TestLookTabs::disabledTab()
{
    QWidget w;
    auto *s = new TIceTabSet(&w);
    s->setGeometry(0, 0, 500, 30);
    // Without close crosses, a click on a tab can only mean selecting it.
    s->setCloseTab(false);
    TIceTab *first = s->AddTab(QStringLiteral("Employés"));
    TIceTab *second = s->AddTab(QStringLiteral("Associés"));
    first->setEnabled(false);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    s->grab();
    // A click on a disabled tab is ignored: nothing was selected before, and nothing is after.
    QTest::mouseClick(s, Qt::LeftButton, {}, centre(first, *s));
    QCOMPARE(s->TabIndex(), -1);
    QTest::mouseClick(s, Qt::LeftButton, {}, centre(second, *s));
    QCOMPARE(s->TabIndex(), 1);
}

void TestLookTabs::closeAndNewTab()
{
    QWidget w;
    auto *s = new TIceTabSet(&w);
    s->setGeometry(0, 0, 500, 30);
    s->setShowNewTab(true);
    TIceTab *t = s->AddTab(QStringLiteral("Employés"));
    s->AddTab(QStringLiteral("Associés"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    s->grab();
    QSignalSpy closed(s, &TIceTabSet::tabClose);
    QSignalSpy added(s, &TIceTabSet::newButtonClick);
    QTest::mouseClick(s, Qt::LeftButton, {}, s->CloseArea(t).center());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).value<TIceTab *>(), t);
    QCOMPARE(s->Tabs()->Count(), 2); // the strip leaves the removal to its owner
    // The close click removed nothing, so both tabs still stand and the button is looked for after
    // the second one.
    QTest::mouseClick(s, Qt::LeftButton, {}, s->NewButtonArea().center());
    QCOMPARE(added.count(), 1);
    // The button begins where the last tab ends; the -1 allows them to share one pixel.
    QVERIFY(s->NewButtonArea().left() >= s->Tabs()->Items(1)->StartPos() + s->Tabs()->Items(1)->Size() - 1);
}

void TestLookTabs::dragReorders()
{
    QWidget w;
    auto *s = new TIceTabSet(&w);
    s->setGeometry(0, 0, 600, 30);
    s->setCloseTab(false);
    TIceTab *a = s->AddTab(QStringLiteral("Employés"));
    s->AddTab(QStringLiteral("Associés"));
    TIceTab *c = s->AddTab(QStringLiteral("Partenaires"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    s->grab();
    // Both points are taken before the press, because the tabs change places during the drag.
    const QPoint from = centre(c, *s), to = centre(a, *s);
    QTest::mousePress(s, Qt::LeftButton, {}, from);
    // The moves are built by hand so that they carry the left button as held down. The first goes
    // 30 pixels to the left, the second ends over the first tab.
    QMouseEvent move1(QEvent::MouseMove, from - QPoint(30, 0), s->mapToGlobal(from - QPoint(30, 0)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &move1);
    QMouseEvent move2(QEvent::MouseMove, to, s->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(s, &move2);
    QTest::mouseRelease(s, Qt::LeftButton, {}, to);
    QCOMPARE(s->Tabs()->Items(0), c);
    // No tab was selected beforehand: the drag selects the one it carries, and the index follows
    // it to its new place, 0 instead of 2.
    QCOMPARE(s->TabIndex(), 0);
    QVERIFY(c->Selected());
}

void TestLookTabs::longCaptionFits()
{
    QWidget w;
    auto *s = new TIceTabSet(&w);
    s->setGeometry(0, 0, 300, 30);
    s->setMaxTabWidth(90);
    s->AddTab(QStringLiteral("Un intitulé d'onglet beaucoup trop long pour sa place"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    s->grab();
    // The maximum wins over the caption's length, even though the 300 pixel strip has room for
    // more.
    QCOMPARE(s->Tabs()->Items(0)->Size(), 90);
}

QTEST_MAIN(TestLookTabs)
#include "tst_lookTabs.moc"
