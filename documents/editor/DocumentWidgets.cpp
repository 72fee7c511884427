/*
 * Builds the controls document windows share and connects them to the datasets behind them. The
 * functions keep no state of their own: what happens depends on the dataset's state, so writers
 * check for browse, edit or insert before touching a row. Several only install a handler that runs
 * later, on typing, a date change or a click on a title; those handlers hold plain pointers to the
 * datasets, which must therefore outlive the controls. Locating a number, listing the places and
 * sorting by a title also move the dataset's current row, which anything else bound to it follows.
 */
#include "documents/editor/DocumentWidgets.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoLookupWindow.h"
#include "components/qoRich.h"
#include "components/qoTypes.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "platform/Guard.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/ProductCard.h"
#include "core/services/Service.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

void AddGridColumns(TProGrid *Grid, const QList<GridColumn> &Columns)
{
    for (const GridColumn &c : Columns) {
        TFieldColumn *col = Grid->AddColumn();
        col->setFieldName(QString::fromUtf8(c.Field));
        col->Title()->setCaption(QString::fromUtf8(c.Title));
        col->setWidth(c.Width);
        // Runs after the width is set, so the configured width acts as a minimum that a long title
        // can exceed.
        FitColumnToTitle(col);
    }
}

void FitColumnToTitle(TFieldColumn *Column)
{
    // The grid draws a title 4 pixels in from each edge of its column.
    const int needed =
        QFontMetrics(Column->Title()->Font()).horizontalAdvance(Column->Title()->Caption()) + 10;
    // Only ever widens: a title 95 pixels wide needs 105, so a column of 80 becomes 105 while one
    // of 200 stays as it is.
    if (Column->Width() < needed)
        Column->setWidth(needed);
}

TqoRich *AddRichTextPage(QTabWidget *Pages, TDataSource *Header, const char *Field, const char *Title)
{
    auto *r = new TqoRich(Pages);
    r->setObjectName(QString::fromLatin1(Field));
    r->setTitle(QString::fromUtf8(Title));
    r->setDataSource(Header);
    r->setDataField(QString::fromLatin1(Field));
    Pages->addTab(r, QString::fromUtf8(Title));
    return r;
}

void ClearBlankRichText(TDataSet *D, const char *Field)
{
    TField *f = D->FindField(QString::fromLatin1(Field));
    QString text;
    // A null field is left alone, so an untouched document gains no change. This neither puts D
    // into edit nor posts it; both stay with the caller.
    if (f && !f->IsNull() && TDM::BlobToPlainText(f, text).trimmed().isEmpty())
        f->Clear();
}

TqoDBEdit *HeaderEdit(QWidget *Parent, TDataSource *Source, const char *Field, const char *Caption,
                      int TitleWidth)
{
    auto *e = new TqoDBEdit(Parent);
    e->setObjectName(QString::fromLatin1(Field));
    e->setTitleCaption(QString::fromUtf8(Caption));
    e->setTitleWidth(TitleWidth);
    e->setDataSource(Source);
    e->setDataField(QString::fromLatin1(Field));
    return e;
}

TqoDataLink *DocumentNavigator(QWidget *Window, TDataSource *Header, const QString &Caption,
                               std::function<void(int Index, bool &Continue)> Act)
{
    auto *n = new TqoDataLink(Window);
    n->setObjectName(QStringLiteral("Navigator"));
    n->setCaption(Caption);
    n->setDataSource(Header);
    n->setVisibleBtns(
        {dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxEdit, dxPost, dxCancel, dxSearch, dxPrint});
    n->OnExecute = [Act = std::move(Act)](QObject *, int Index, bool &Continue) { Act(Index, Continue); };
    return n;
}

void FillChoices(QComboBox *Which, const QList<QPair<QString, QVariant>> &Items)
{
    // Read before the list is emptied, since clearing it loses the current code.
    const QVariant kept = Which->currentData();
    Which->clear();
    for (const auto &[text, code] : Items)
        Which->addItem(text, code);
    // A code no longer offered gives -1, raised to 0: with 7 chosen and only 0 and 3 refilled, the
    // first item is selected. Signals are not blocked here, so handlers on the box may run during
    // the refill.
    Which->setCurrentIndex(std::max(0, Which->findData(kept)));
}

void LocateNumberWhileTyped(QLineEdit *Edit, TDataSet *Header)
{
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, GuardSlot([Header](const QString &Text) {
                         // Only the operator's typing triggers this, not a number set by code.
                         // Each keystroke searches: typing 125 looks for 1, then 12, then 125.
                         // Outside browse state nothing moves, so a row being typed is not left.
                         if (!Text.isEmpty() && Header->Active() && Header->State() == dsBrowse)
                             Header->Locate(QStringLiteral("NUMERO"), Text.toInt());
                     }));
}

void SearchPeriod(QDateEdit *Debut, QDateEdit *Fin,
                  const std::function<void(const QString &Name, const QDateTime &Day)> &Changed)
{
    for (QDateEdit *d : {Debut, Fin}) {
        d->setCalendarPopup(true);
        const QString name = d == Debut ? QStringLiteral("DEBUT") : QStringLiteral("FIN");
        // The callback and the name are captured by copy, because the handler runs long after this
        // function and the loop have ended.
        QObject::connect(d, &QDateEdit::dateChanged, d, GuardSlot([Changed, name](const QDate &Day) {
                             Changed(name, QDateTime(Day, QTime(0, 0)));
                         }));
    }
}

void BindHeaderDate(QDateEdit *Edit, TDataSet *Header)
{
    QObject::connect(
        Edit, &QDateEdit::dateChanged, Edit, GuardSlot([Header](const QDate &d) {
            // Showing a document sets the edit and fires this signal too; the comparison with the
            // stored date keeps mere display from putting the header into edit. An empty header
            // has no row to write unless one is being inserted.
            if (!Header->Active() || (Header->IsEmpty() && Header->State() != dsInsert) ||
                Header->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date() == d)
                return;
            // A header already in edit or insert takes the date directly. The change is not posted
            // here.
            if (Header->State() == dsBrowse)
                Header->Edit();
            Header->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(d, QTime(0, 0)));
        }));
}

QList<QPair<int, QString>> PlaceChoices(const QString &OwnStock)
{
    // The own stock is entered before the list is looked up, so the result is never empty, even
    // with no list of places.
    QList<QPair<int, QString>> choices{{0, OwnStock}};
    TDataSet *places = DataG ? DataG->DELEGUES : nullptr;
    if (!places)
        return choices;
    // A depot or delegate created since the list was read is offered too.
    if (places->Active())
        places->Refresh();
    else
        places->Open();
    // Walks the shared dataset itself, not a copy, and leaves it after its last row.
    for (places->First(); !places->Eof(); places->Next())
        choices.append({places->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                        places->FieldByName(QStringLiteral("RSOUNOM"))->AsString()});
    return choices;
}

int ProductOfBarcodeOrNew(const QString &Barcode, QWidget *DialogParent)
{
    const QString text = Barcode.trimmed();
    if (text.isEmpty())
        return 0;
    const int known = ProductOfBarcode(text);
    if (known != 0)
        return known;
    // Looked up before the question is put, so the operator is never offered a creation that
    // cannot be carried out.
    const auto create = Service<IQuickProduct>::Find();
    if (!create ||
        MsgDlg(
            QStringLiteral("Le code à barres que vous avez introduit n'existe pas.\rDésirez-vous le créer ?"),
            mtConfirmation, mbYes | mbNo) != mrYes)
        return 0;
    create->CreateProduct(text, DialogParent);
    // The form's outcome is read back through the barcode: if no product was created with it, this
    // gives 0 again.
    return ProductOfBarcode(text);
}

void PostOrCancel(TDataSet *DataSet)
{
    if (DataSet->State() != dsInsert && DataSet->State() != dsEdit)
        return;
    try {
        DataSet->Post();
    } catch (...) {
        // The state is tested again because the row may already be back in browse when the error
        // arrives, with nothing left to cancel.
        if (DataSet->State() != dsBrowse)
            DataSet->Cancel();
        // Rethrows the same exception, so the caller still sees the refusal and must not carry on
        // as if the row were stored.
        throw;
    }
}

TSimpleDataSet *ProductList(QObject *Owner, const QString &Sql, const QStringList &SearchFields)
{
    auto *p = new TSimpleDataSet(Owner);
    p->setObjectName(QStringLiteral("Produits"));
    p->setConnectionName(TDM::SQLConName);
    p->setCommandText(Sql);
    // Each index bears the name of its field, so a search can select it by that name.
    for (const QString &f : SearchFields)
        p->AddIndex(f, f, ixCaseInsensitive);
    TDataFrame::ReadAsNeeded(p);
    return p;
}

int PlainKey(QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return 0;
    auto *k = static_cast<QKeyEvent *>(Event);
    // The keypad flag is not among those tested, so Enter on the numeric keypad still counts as a
    // plain key.
    if (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return 0;
    return k->key();
}

namespace
{
// The order a click on the title of the column showing Field gives (empty: none).
QString TitleOrder(const QString &Field)
{
    if (Field == QLatin1String("NUMERO") || Field == QStringLiteral("N°") ||
        Field == QLatin1String("NUMEROPFX"))
        return QStringLiteral("NUMERO;OPDATE");
    if (Field == QLatin1String("OPDATE"))
        return QStringLiteral("OPDATE;NUMERO");
    return QString();
}
// Whether Documents are read from the server in the order of Fields (";"-separated), upwards.
bool ReadInOrder(TDataSet *Documents, const QString &Fields)
{
    auto *client = qobject_cast<TClientDataSet *>(Documents);
    auto *source =
        client && client->Provider() ? qobject_cast<TSQLQuery *>(client->Provider()->DataSet()) : nullptr;
    // Without a query behind the list its order is unknown, so it counts as not matching and the
    // caller goes on to other means.
    if (!source)
        return false;
    const QStringList wanted = Fields.split(u';');
    const QList<QPair<QString, bool>> own = source->OwnOrderColumns();
    // The match must be exact: a query ordered by NUMERO alone does not satisfy NUMERO;OPDATE, nor
    // does one with a third column.
    if (own.size() != wanted.size())
        return false;
    for (qsizetype i = 0; i < own.size(); ++i)
        if (own[i].second || own[i].first.compare(wanted[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}
} // namespace

void SortByNumberOrDate(TProGrid *Grid, TDataSet *Documents)
{
    Grid->OnMouseUp = [Grid, Documents](QObject *, Qt::MouseButton Button, Qt::KeyboardModifiers, int X,
                                        int Y) {
        // A release below the title band is an ordinary click on a row and must not reorder the
        // list.
        if (Button != Qt::LeftButton || Y > Grid->PaintedTitleHeight() || !Documents->Active())
            return;
        const int column = Grid->ColumnAt(X);
        if (column < 0 || column >= Grid->Columns().Count())
            return;
        const QString order = TitleOrder(Grid->Columns()[column]->FieldName());
        if (order.isEmpty())
            return;
        // The order the list is read in needs no sorting: an index would read the rows before its
        // last screen only to put them where they are. A list read from its end is read again
        // from the end of the order asked, by the server.
        auto *client = qobject_cast<TClientDataSet *>(Documents);
        // The server is asked only when the list is not already in this order. In both cases the
        // local index is dropped, so the rows show in the order they were read.
        if (ReadInOrder(Documents, order) || (client && client->OrderOnServer(order.split(u';')))) {
            Documents->setIndexFieldNames(QString());
        } else if (Documents->IndexFieldNames() != order) {
            // Sorted here, the list shows the end of its new order, as it does read by the server.
            Documents->setIndexFieldNames(order);
            Documents->Last();
        }
    };
}
