// The product filter of the navigator over the products of an invoice's line entry.

#include "EditorFixture.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/qoDataLinkAdapter.h"
#include "core/mainwindow/TMF.h"
#include "core/services/ProductCard.h"
#include "core/services/ProductFilter.h"
#include "platform/data/DataSource.h"
#include "tests/support/TestMainWindow.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "sales/documents/Facture.h"
#include "sales/documents/LineEntryTools.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace
{

struct FixedFilter : IProductFilter {
    std::optional<QString> Answer;
    std::optional<QString> AskFilter(QWidget *) override { return Answer; }
};

} // namespace

class TestLineEntryTools : public QObject
{
    Q_OBJECT

private slots:
    void navigatorFilterNarrowsProducts();
};

void TestLineEntryTools::navigatorFilterNarrowsProducts()
{
    EditorFixture f;
    QVERIFY(f.ok);
    auto filter = std::make_shared<FixedFilter>();
    ScopedService<IProductFilter> scoped(filter);
    auto w = ShownEditor(true);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->Navigator->VisibleBtns().contains(dxFilter));
    TDataSet *p = w->Frame()->Produits;
    // The products serve the document page: the list reads none of them.
    QVERIFY(!p->Active());
    // A filter chosen while the list is shown holds for the products the document page reads.
    filter->Answer = QStringLiteral("(CODE=23)");
    w->Navigator->ChData(dxFilter);
    w->DoEdit();
    QVERIFY(p->Active());
    QCOMPARE(p->RecordCount(), 1);
    filter->Answer = QString();
    w->Navigator->ChData(dxFilter);
    const int all = p->RecordCount();
    QVERIFY(all >= 3);
    filter->Answer = std::nullopt; // cancelled: nothing changes
    w->Navigator->ChData(dxFilter);
    QCOMPARE(p->RecordCount(), all);
    filter->Answer = QStringLiteral("(CODE=23)");
    w->Navigator->ChData(dxFilter);
    QCOMPARE(p->RecordCount(), 1);
    QCOMPARE(p->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("THE-03"));
    filter->Answer = QString();
    w->Navigator->ChData(dxFilter);
    QCOMPARE(p->RecordCount(), all);
}

QTEST_MAIN(TestLineEntryTools)
#include "tst_line_entry_tools.moc"
