/*
 * Dresses windows in the program's font and tracking-column style, and opens, refreshes,
 * reconnects and searches the data module's datasets. The dressing walks the object tree from a
 * form downwards, picks a treatment by the class of each child, and leaves a mark on the root,
 * which later calls read to decide whether to dress again or to dress a part added afterwards. The
 * lookups search a shared dataset first and go through RefreshDataSet when a code is not found, so
 * they move that dataset's current record and can drop its filter and unsaved input.
 */
#include "core/datamodule/TDM.h"
#include "core/datamodule/DataFrame.h"

#include "components/ProGrid.h"
#include "components/qoButton.h"
#include "components/qoGraphics.h"
#include "components/qoPanel.h"
#include "components/qoSpeedButton.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/SessionStatus.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/SqlDataSet.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QWidget>

namespace
{

// Sizes 8 and 9 are the designed sizes of the original forms: they follow the program's
// font size; any other size was chosen on purpose and stays.
void adjustSize(QFont &f)
{
    // With UIFontSize 11, a size of 8 or 9 becomes 11 and 12 stays 12. Applying it again gives the
    // same result, which matters because applyLook passes some widgets through here more than
    // once. A font set in pixels reports -1 and is left alone.
    if ((f.pointSize() == 8 || f.pointSize() == 9) && UIFontSize > 0)
        f.setPointSize(UIFontSize);
}

void setFontName(QFont &f)
{
    if (!UIFontName.isEmpty())
        f.setFamily(UIFontName);
}

void lookOfControl(QWidget *w, bool adjust)
{
    QFont f = w->font();
    setFontName(f);
    if (adjust)
        adjustSize(f);
    w->setFont(f);
}

void lookOfFields(TDataSet *d)
{
    for (TField *f : d->Fields()) {
        const QString name = f->FieldName().toUpper();
        if (name == QStringLiteral("ESTABLISHEDBY"))
            f->setDisplayLabel(QStringLiteral("Utilisateur"));
        else if (name == QStringLiteral("DT"))
            f->setDisplayLabel(QStringLiteral("Date et heure"));
    }
}

// The library's grid: names follow the program's font; sizes 9 (its designed size) follow
// the program's size; a black column (a colour never chosen on purpose) becomes white.
void lookOfProGrid(TProGrid *grid)
{
    QFont f = grid->font();
    setFontName(f);
    grid->setFont(f);
    QFont tf = grid->TitleFont();
    setFontName(tf);
    grid->setTitleFont(tf);
    const auto columnFont = [](QFont cf) {
        setFontName(cf);
        // Unlike adjustSize, only 9 is replaced here: a column of size 8 keeps it.
        if (cf.pointSize() == 9 && UIFontSize > 0)
            cf.setPointSize(UIFontSize);
        return cf;
    };
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        TFieldColumn *c = grid->Columns()[i];
        if (const QFont cf = columnFont(c->Font()); cf != c->Font())
            c->setFont(cf);
        if (const QFont cf = columnFont(c->Title()->Font()); cf != c->Title()->Font())
            c->Title()->setFont(cf);
        if (c->Color() == QColor(Qt::black))
            c->setColor(QColor(Qt::white));
    }
}

// The columns that show who wrote a record and when stand out the same way in every
// data-aware grid.
void lookOfTrackingColumns(QTableView *view)
{
    // A view over another kind of model has no fields to recognise and is left as it is.
    auto *model = qobject_cast<TDataSetTableModel *>(view->model());
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        TField *f = model->fieldAt(c);
        if (!f)
            continue;
        const QString name = f->FieldName().toUpper();
        QColor color;
        int width = 0;
        if (name == QStringLiteral("ESTABLISHEDBY")) {
            color = LightenColor(QColor(0, 0, 255), 90);
            width = 120;
            f->setDisplayLabel(QStringLiteral("Utilisateur"));
        } else if (name == QStringLiteral("DT")) {
            color = LightenColor(QColor(0, 128, 0), 90);
            width = 130;
            f->setDisplayLabel(QStringLiteral("Date et heure"));
        } else {
            continue;
        }
        // A column a form paints itself keeps its own painter.
        if (!view->itemDelegateForColumn(c) || GridColumnColor(view, c).isValid())
            SetGridColumnColor(view, c, color);
        // The width is set even when the column kept its own painter.
        view->setColumnWidth(c, width);
    }
}

} // namespace

namespace
{
// The root is dressed before its children because Qt hands a widget's font down to children that
// set none of their own. A root that is not a widget, such as a data frame, is only walked.
void applyLook(QObject *C)
{
    if (!C)
        return;
    auto *w = qobject_cast<QWidget *>(C);
    if (w) {
        // A window or a panel takes UIFontSize whatever its present size, whereas other controls
        // change only from 8 or 9.
        if (w->isWindow()) {
            QFont f = w->font();
            setFontName(f);
            if (UIFontSize > 0)
                f.setPointSize(UIFontSize);
            w->setFont(f);
        } else if (qobject_cast<TqoPanel *>(w)) {
            QFont f = w->font();
            setFontName(f);
            if (UIFontSize > 0)
                f.setPointSize(UIFontSize);
            w->setFont(f);
        } else if (qobject_cast<TqoButton *>(w) || qobject_cast<TqoSpeedButton *>(w) ||
                   qobject_cast<QLabel *>(w)) {
            lookOfControl(w, true);
        }
    }
    for (QObject *child : C->children()) {
        if (auto *d = qobject_cast<TDataSet *>(child)) {
            lookOfFields(d);
            continue;
        }
        // Tested before the widget cast below, which skips whatever is not a widget and would lose
        // the datasets held in the frame.
        if (qobject_cast<TDataFrame *>(child)) {
            applyLook(child);
            continue;
        }
        auto *cw = qobject_cast<QWidget *>(child);
        // A window owned by this one is not entered; it has to be dressed by its own call.
        if (!cw || cw->isWindow())
            continue;
        // Grids end their branch here: their inner widgets are not walked by the recursion.
        if (auto *pro = qobject_cast<TProGrid *>(cw)) {
            lookOfProGrid(pro);
            continue;
        }
        if (auto *grid = qobject_cast<QAbstractItemView *>(cw)) {
            lookOfControl(grid, true);
            if (auto *table = grid->findChild<QHeaderView *>())
                lookOfControl(table, true);
            if (auto *view = qobject_cast<QTableView *>(grid))
                lookOfTrackingColumns(view);
            continue;
        }
        lookOfControl(cw, true);
        applyLook(cw);
    }
    if (w && !w->isWindow())
        lookOfControl(w, true);
}
} // namespace

// Marks the object that was dressed, so that a window the main window dressed as it made it is
// not dressed a second time when it is first shown.
constexpr char LookApplied[] = "vornaLookApplied";

void TDM::ApplyFormLook(QObject *C)
{
    if (!C)
        return;
    applyLook(C);
    // Set on the root alone; ApplyFormLookToPart finds it by climbing the parents.
    C->setProperty(LookApplied, true);
}

void TDM::ApplyFormLookOnce(QObject *C)
{
    if (C && !C->property(LookApplied).toBool())
        ApplyFormLook(C);
}

// Without a marked ancestor nothing is done, since dressing the form later will reach the part as
// well.
void TDM::ApplyFormLookToPart(QWidget *Part)
{
    for (const QObject *o = Part ? Part->parent() : nullptr; o; o = o->parent())
        if (o->property(LookApplied).toBool()) {
            applyLook(Part);
            return;
        }
}

void TDM::RefreshDataSet(TDataSet *D)
{
    // Lets waiting repaints and timers run; key presses and clicks stay queued until later, so the
    // operator cannot act in the middle of a refresh.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!D)
        return;
    // The filter is not put back: a caller that needs one must set it again after the refresh.
    D->setFilter(QString());
    auto *query = qobject_cast<TSQLQuery *>(D);
    auto *simple = qobject_cast<TSimpleDataSet *>(D);
    if (D->Active()) {
        // The record being typed is cancelled first, then the cached changes of a simple dataset,
        // so whatever was not saved is lost before the rows are read again.
        if (D->State() == dsEdit || D->State() == dsInsert)
            D->Cancel();
        if (simple)
            simple->CancelUpdates();
        D->Refresh();
        return;
    }
    // A query that already names a connection keeps it, while a simple dataset is always pointed
    // at SQLConName before it opens.
    if (query && query->ConnectionName().isEmpty())
        query->setConnectionName(SQLConName);
    if (simple)
        simple->setConnectionName(SQLConName);
    D->Open();
}

void TDM::ReconnectDataSets(QObject *C)
{
    if (!C)
        return;
    for (QObject *child : C->children()) {
        if (auto *simple = qobject_cast<TSimpleDataSet *>(child)) {
            // An open dataset keeps its connection; only closed ones are redirected, for their
            // next opening.
            if (!simple->Active())
                simple->setConnectionName(SQLConName);
            continue;
        }
        if (auto *query = qobject_cast<TSQLQuery *>(child)) {
            // Queries of the second connection (the company row, key generators, report
            // queries) keep it.
            if (!query->Active() && query->ConnectionName() != I3CName)
                query->setConnectionName(SQLConName);
            continue;
        }
        // Widgets, and the data frames that hold a form's datasets.
        if (qobject_cast<QWidget *>(child) || qobject_cast<TDataFrame *>(child))
            ReconnectDataSets(child);
    }
}

void TDM::BindNavigatorBar(QObject *L)
{
    emit TSessionStatus::instance().navigatorBound(L);
}

void TDM::UnbindNavigatorBar()
{
    emit TSessionStatus::instance().navigatorUnbound();
}

void TDM::LocateProduct(int Code)
{
    if (!Produits->Active())
        RefreshDataSet(Produits);
    // A miss may only mean that the product was added since the last read or is hidden by a
    // filter, so the search is repeated once after a refresh. A code still missing is not reported
    // to the caller.
    if (!Produits->Locate(QStringLiteral("CODE"), Code)) {
        RefreshDataSet(Produits);
        Produits->Locate(QStringLiteral("CODE"), Code);
    }
}

QString TDM::CashDeskName(int Code)
{
    // Code 0 stands for no cash desk and gets an empty name without any search or refresh.
    if (Code == 0)
        return QString();
    if (!Caisses->Locate(QStringLiteral("CODE"), Code)) {
        RefreshDataSet(Caisses);
        if (!Caisses->Locate(QStringLiteral("CODE"), Code))
            return QString();
    }
    return Caisses->FieldByName(QStringLiteral("LIBELLE"))->AsString();
}

double TDM::ClientMajoration(int Code)
{
    if (!TX->Active())
        RefreshDataSet(TX);
    if (!TX->Locate(QStringLiteral("CODE"), Code)) {
        RefreshDataSet(TX);
        // A code still unknown after the refresh counts as no increase.
        if (!TX->Locate(QStringLiteral("CODE"), Code))
            return 0;
    }
    return TX->FieldByName(QStringLiteral("MAJORATION"))->AsFloat();
}

int TDM::Groupe(int Client)
{
    // Asks the database at each call, so no shared dataset is moved or refreshed.
    const QVariant v =
        SelectValue(SQLConName, QStringLiteral("SELECT GROUPE FROM CLIENTS WHERE CODE=?"), {Client});
    return v.isNull() ? 0 : v.toInt();
}
