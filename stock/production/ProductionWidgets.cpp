#include "stock/production/ProductionWidgets.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDataSet.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "core/mainwindow/FocusRoutines.h"
#include "documents/lineentry/RowDropDown.h"
#include "platform/data/DataSource.h"
#include "platform/Guard.h"
#include "documents/lineentry/RowCells.h"

#include <QLineEdit>
#include <QToolButton>

namespace production
{

TProGrid *grid(QWidget *parent, const char *name, TDataSource *source, std::initializer_list<Col> cols,
               bool readOnly)
{
    auto *g = new TProGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDataSource(source);
    g->setReadOnly(readOnly);
    for (const Col &c : cols) {
        TFieldColumn *col = g->AddColumn();
        col->setFieldName(QString::fromLatin1(c.Field));
        col->Title()->setCaption(QString::fromUtf8(c.Title));
        col->setWidth(c.Width);
    }
    return g;
}

QLineEdit *floating(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->hide();
    return e;
}

TRxCalcEdit *calc(QWidget *parent, const char *name)
{
    auto *e = new TRxCalcEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimalPlaces(10);
    e->hide();
    return e;
}

} // namespace production
