/*
 * Builds the grids, floating edits and entry rows in which recipe and resource lines are typed,
 * and keeps each row laid over its grid's current line. Both row builders end in followLines,
 * which limits when the row takes the focus and attaches a follower to it. The follower turns line
 * moves and grid shows into a deferred syncRecipeRow, which checks the lines' state before it
 * calls Sync. A grid needs its data source before its row is built, because the follower reads
 * that source once, in its constructor.
 */
#include "stock/production/ProductionWidgets.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/RowDropDown.h"
#include "platform/data/DataSource.h"
#include "platform/Guard.h"

#include "documents/lineentry/LineEntryRow.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace production
{

namespace
{
// Lays an entry row again on its lines' moves and when its grid shows again.
class TEntryRowFollower : public QObject
{
public:
    TEntryRowFollower(TLineEntryRow *Row, TProGrid *Grid)
        : QObject(Row), m_row(Row), m_lines(Grid->DataSource())
    {
        Grid->installEventFilter(this);
        if (m_lines)
            m_lines->OnDataChange = [this](TDataSource *, TField *F) {
                // A change that names a field is ignored; only a notice without one, such as a
                // move to another line, lays the row again.
                if (!F)
                    later();
            };
    }
    ~TEntryRowFollower() override
    {
        // The handler captures this follower, so it has to go before the follower does. The
        // QPointer is null when the source was destroyed first.
        if (m_lines)
            m_lines->OnDataChange = nullptr;
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Show)
            later();
        return QObject::eventFilter(Watched, Event);
    }

private:
    void later()
    {
        // The zero timer lets the dataset finish its current notification before the row reads it.
        // With this object as context, a pending call is dropped if the follower is deleted
        // meanwhile.
        QTimer::singleShot(0, this, [this] { Guarded([this] { syncRecipeRow(m_row); }); });
    }
    TLineEntryRow *m_row;
    QPointer<TDataSource> m_lines;
};
} // namespace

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
        // Titles carry accents, as in "Réf.", and are decoded as UTF-8; field names go through
        // Latin-1, so keep those plain ASCII.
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

TLineEntryRow *recipeEntryRow(TProGrid *Grid, TDataSet *Formules, const QString &RefName, QObject *Owner)
{
    auto *row = new TLineEntryRow(Grid, Formules, RefName, QStringLiteral("rxD"), QStringLiteral("QTE"),
                                  QStringLiteral("D"), Owner);
    row->SetListColumns({{"REF", "Réf.", 110}, {"D", "Désignation", 300}, {"FORMULE", "Formule", 70}});
    row->ProductRequired = true;
    followLines(row);
    return row;
}

TLineEntryRow *resourceEntryRow(TProGrid *Grid, QObject *Owner)
{
    // Without DataG the row is still built, with a null list, and the focus hook below then skips
    // its refresh.
    TDataSet *resources = DataG ? static_cast<TDataSet *>(DataG->Ressources) : nullptr;
    auto *row = new TLineEntryRow(Grid, resources, QStringLiteral("REF_RESSOURCE"),
                                  QStringLiteral("LIBELLE_RESSOURCE"), QStringLiteral("QTE"),
                                  QStringLiteral("LIBELLE"), Owner);
    row->SetListFields(QStringLiteral("REF"), QStringLiteral("LIBELLE"));
    row->SetListColumns({{"REF", "Réf.", 110}, {"LIBELLE", "Ressource", 300}});
    row->DropDown->setObjectName(QStringLiteral("VueRessources"));
    row->QteEdit->setObjectName(QStringLiteral("QTE_RESSOURCE"));
    row->Minus->setObjectName(QStringLiteral("MinusRessource"));
    row->Minus->setToolTip(QStringLiteral("Supprime cette ressource"));
    row->OnSearchFocus = [resources](QLineEdit *) {
        if (resources)
            TDM::RefreshDataSet(resources);
    };
    row->ProductRequired = true;
    followLines(row);
    return row;
}

QComboBox *cumulChoice(TProGrid *Grid, const char *Name)
{
    // The viewport as parent puts the list in the same coordinates as the cells. The order of the
    // items gives index 0 to "Non" and 1 to "Oui".
    auto *c = new QComboBox(Grid->viewport());
    c->setObjectName(QString::fromLatin1(Name));
    c->addItems({QStringLiteral("Non"), QStringLiteral("Oui")});
    return c;
}

void followLines(TLineEntryRow *Row)
{
    TProGrid *grid = Row->Grid();
    // The focus is looked up at each call, not when the hook is set. No focus widget, as when
    // another application is active, counts as outside the grid.
    Row->TakesFocus = [grid] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == grid || grid->isAncestorOf(focus));
    };
    new TEntryRowFollower(Row, grid);
}

void syncRecipeRow(TLineEntryRow *Row)
{
    TProGrid *grid = Row->Grid();
    TDataSet *lines = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    // In dsEdit or dsInsert nothing happens, so a line being typed is not laid over. A hidden grid
    // is skipped too, and the follower calls again when it shows.
    if (lines && lines->Active() && lines->State() == dsBrowse && grid->isVisible())
        Row->Sync();
}

} // namespace production
