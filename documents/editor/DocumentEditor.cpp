/*
 * Holds the common behaviour of windows that edit a numbered document made of a header and its
 * lines: page 0 of a stack lists the documents, page 1 shows one. Navigator buttons and keys run
 * action callbacks that change or move the header data set. A change of its record then shows the
 * header again, and a code other than the last one shown opens the lines anew. A window assembles
 * its controls from the factory methods; the number edit and the date edit have to exist before
 * the header fields are shown, and the entry row before line operations are offered.
 */
#include "documents/editor/DocumentEditor.h"

#include "components/qoDataLink.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/FirstShow.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/WindowInput.h"
#include "core/mainwindow/WindowPlacement.h"
#include "core/services/RefusalReaders.h"
#include "platform/data/ClientDataSet.h"
#include "platform/Registry.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/editor/LineOperations.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/SteadyTabWidget.h"
#include "core/dialogs/qoMessages.h"
#include "documents/PrintedMark.h"
#include "documents/editor/LineQuestions.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "documents/lineentry/EntryEdits.h"
#include "documents/lineentry/LineEntryRow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QKeyEvent>
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QPointer>
#include <QScopeGuard>

#include <optional>
#include <utility>

namespace
{
// The date edit whose typing is being written to the header: the header going into edit shows
// it again, which must not set the edit back to what the header held before the key.
QPointer<QDateEdit> WritingDate;
// Hands the key presses of the controls it watches to the window first.
class TKeyPreview : public QObject
{
public:
    // Parent owns the preview. Take answers true to consume an event, and the watched control then
    // never receives it.
    TKeyPreview(QObject *Parent, std::function<bool(QEvent *)> Take)
        : QObject(Parent), m_take(std::move(Take))
    {
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        return m_take(Event) || QObject::eventFilter(Watched, Event);
    }

private:
    std::function<bool(QEvent *)> m_take;
};

// A list box or a date edit opens its drop-down on F4 (so does the line edit of a list one
// types into, through its box).
bool DropsDownOnF4(const QWidget *W)
{
    const auto drops = [](const QWidget *C) {
        // QAbstractSpinBox is the base class of QDateEdit, so plain number spin boxes match here
        // too.
        return qobject_cast<const QComboBox *>(C) || qobject_cast<const QAbstractSpinBox *>(C);
    };
    return drops(W) || (W->parentWidget() && drops(W->parentWidget()));
}
} // namespace

TDocumentEditor::TDocumentEditor(const TEditorSetup &Setup, QWidget *parent)
    : QWidget(parent), m_numberNotFound(Setup.NumberNotFound), m_header(Setup.Header), m_lines(Setup.Lines),
      m_produits(Setup.Produits)
{
    // build creates Navigator and Pages, so it has to run before Actions copies the two pointers
    // below.
    build(Setup.Caption, Setup.NavigatorCaption);
    Actions.Header = m_header->DataSet();
    Actions.Navigator = Navigator;
    Actions.Pages = Pages;
    Actions.DoNew = [this] { DoNew(); };
    Actions.PostHeader = [this] { PostHeader(); };
    Actions.Refresh = [this] { ShowHeader(); };
    Actions.CanDelete = [this] { CheckLock(); };
    Actions.ShowList = [this] { ShowList(); };
    // A refusal met while the document is on screen (its line refused) may come from the document
    // being deleted on another workstation meanwhile: its header is read again, and a document
    // gone is said so and shown no longer.
    RefusalReaders::Add(this, [this](const QString &Text) {
        auto *h = qobject_cast<TClientDataSet *>(m_header->DataSet());
        // The header is read again only for a stored, unmodified record standing in browse state
        // on the visible document page; in any other case the refusal goes through with its text
        // unchanged.
        if (!isVisible() || Pages->currentIndex() != 1 || !h || !h->Active() || h->IsEmpty() ||
            h->State() != dsBrowse || h->UpdateStatus() != usUnmodified)
            return Text;
        try {
            h->RefreshRecord();
            return Text;
        } catch (const EDatabaseError &e) {
            // Only this error code is taken as a document gone; any other failure of the reading
            // leaves the first refusal as the message, since that is what the operator has to deal
            // with.
            if (e.ErrorCode != DBERR_RECORDCHANGED)
                return Text;
        } catch (...) {
            return Text;
        }
        Guarded([this, h] {
            h->Refresh();
            if (auto *l = qobject_cast<TClientDataSet *>(m_lines->DataSet()); l && l->Active()) {
                // A line still being typed is cancelled first, then the changes not yet applied
                // are dropped, and only then are the lines read again: they belong to a document
                // that no longer exists.
                if (l->State() != dsBrowse)
                    l->Cancel();
                l->CancelUpdates();
                l->Refresh();
            }
            // Forgetting the shown code makes the next comparison in ShowHeaderFields differ, so
            // the lines are opened for whatever record is current now.
            m_shownCode = -1;
            eCODE->clear();
            ShowHeader();
            ShowList();
        });
        return QStringLiteral("Ce document a été supprimé sur un autre poste depuis son affichage : il n'est "
                              "plus à l'écran, et ce qui vient d'y être saisi n'a pas été enregistré.");
    });
}

void TDocumentEditor::FollowChanges()
{
    // Tells the destructor that the two callbacks set below, which capture this window, are its
    // own to remove.
    m_followsChanges = true;
    m_header->OnDataChange = [this](TDataSource *, TField *F) {
        // A notification that names a field is ignored; only one without a field, for the record
        // as a whole, shows the header again. Writing one field therefore does not reset the other
        // controls.
        if (!F)
            Guarded([this] { ShowHeader(); });
    };
    m_lines->OnDataChange = [this](TDataSource *, TField *F) {
        // The entry row belongs to the document page, so line changes met while the list is shown
        // are not followed; EditData calls SyncEntry itself when it brings that page up.
        if (!F && Pages->currentIndex() == 1)
            Guarded([this] { SyncEntry(); });
    };
    // F4 is the window's wherever the focus is (a grid or a date edit would take it for
    // itself): the window previews the keys of its controls.
    RunOnFirstShow(this, [this] {
        // findChildren sees the widgets that exist at the first show. List boxes and date edits
        // made later are caught by the focus watch set up in build.
        for (QWidget *w : findChildren<QWidget *>())
            w->installEventFilter(this);
    });
}

void TDocumentEditor::FrameKeepsDocument()
{
    Actions.Delete = [this] {
        // The document page comes up before DeleteDocument runs, so a question about the deletion
        // is put with the document in view. A false result leaves the shown code and the fields as
        // they are.
        Pages->setCurrentIndex(1);
        if (!DeleteDocument())
            return false;
        m_shownCode = -1;
        ShowHeader();
        // The document shown now is another one: its entry row follows its current line.
        SyncEntry();
        return true;
    };
    Actions.Edit = [this] { EditData(); };
    Actions.Post = [this] {
        Pages->setCurrentIndex(1);
        PostHeader();
    };
    Actions.Print = [this] { PrintDocument(); };
}

void TDocumentEditor::build(const QString &Caption, const QString &NavigatorCaption)
{
    setWindowTitle(Caption);
    // A document saved in the window shows where the list's order puts it (at the bottom of a
    // list by number), as it will once the list is read again.
    if (TDataSet *h = m_header ? m_header->DataSet() : nullptr)
        h->InsertsInOrder = true;
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(Pages);
    Navigator = DocumentNavigator(this, m_header, NavigatorCaption, [this](int Index, bool &Continue) {
        // A value typed over on a stored line is written as Enter writes it before the navigator
        // takes the operator elsewhere ("Nouveau", another document, the list ...); a refusal
        // stops here, the typing on screen. "Annuler" leaves it to the window.
        if (Index != dxCancel && Row && !Row->ConfirmPending()) {
            Continue = false;
            return;
        }
        NavigatorAction(Index, Continue);
    });
    // F4 is the window's new line wherever the focus is, a list box or a date edit too: those
    // would keep it for their drop-down before the window sees it. Each is watched as it takes
    // the focus, whenever the window made it (pages and rows are built as they are needed).
    auto *preview = new TKeyPreview(this, [this](QEvent *Event) { return newLineKey(Event); });
    // Qt keeps a filter once per object: installing it again moves it to the front, so a control
    // that takes the focus many times still runs the preview once, ahead of filters installed
    // earlier.
    connect(qApp, &QApplication::focusChanged, this, [this, preview](QWidget *, QWidget *Now) {
        if (Now && DropsDownOnF4(Now) && isAncestorOf(Now))
            Now->installEventFilter(preview);
    });
}

// True for a bare F4 press only; with a modifier, as in Alt+F4, the key goes on to its usual
// handling. The key counts as taken even when NewLineKey is refused, because Guarded ends the
// refusal here.
bool TDocumentEditor::newLineKey(QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return false;
    auto *k = static_cast<QKeyEvent *>(Event);
    if (k->key() != Qt::Key_F4 || k->modifiers() != Qt::NoModifier)
        return false;
    Guarded([this] { NewLineKey(); });
    return true;
}

void TDocumentEditor::NewLineKey()
{
    // From the list, EditData brings up the current document, or begins a new one when the list is
    // empty, so that GoToNewLine has a document to add to.
    if (Pages->currentIndex() != 1)
        EditData();
    GoToNewLine();
}

void TDocumentEditor::SharedListsWithDocumentPage()
{
    // From here on ShowsSharedList and WindowDataSet hold back readings while the list page is
    // shown and note what they skipped; the slot below catches up once page 1 is current.
    m_listsWithDocument = true;
    connect(Pages, &QStackedWidget::currentChanged, this, GuardSlot([this](int Index) {
                if (Index != 1)
                    return;
                // Read again as the tab manager would have on the window's return; read for the
                // first time with what was chosen meanwhile (the navigator's filter).
                if (m_produits && std::exchange(m_productsLeft, false) && m_produits->Active())
                    TDM::RefreshDataSet(m_produits);
                else if (m_produits && !m_produits->Active())
                    m_produits->Open();
                if (!m_listsLeft.isEmpty()) {
                    // The names are taken out of the member before the reading starts, so one
                    // noted during ReadSharedLists stays for the next visit instead of being
                    // wiped.
                    const QStringList left = std::exchange(m_listsLeft, {});
                    ReadSharedLists(left);
                }
                DocumentPageShown();
            }));
}

// A false answer also notes the name, once however often it is asked, for the reading done when
// the document page comes up. Asking therefore has an effect, although the method is const.
bool TDocumentEditor::ShowsSharedList(const QString &Name) const
{
    // The payment modes (MP) are read for every window, whatever it shows.
    if (!m_listsWithDocument || Pages->currentIndex() == 1 || Name == QLatin1String("MP"))
        return true;
    if (!m_listsLeft.contains(Name))
        m_listsLeft.append(Name);
    return false;
}

TDocumentEditor::~TDocumentEditor()
{
    // The data sources come from the setup and are not owned here, so callbacks that capture this
    // window must not stay on them. A window that never called FollowChanges leaves them alone, as
    // they may be set by someone else.
    if (!m_followsChanges)
        return;
    m_header->OnDataChange = nullptr;
    m_lines->OnDataChange = nullptr;
}

QToolButton *TDocumentEditor::AddSearchFieldButton(QWidget *Page, QBoxLayout *Bar, const QString &Name)
{
    IndexMenu = new QMenu(this);
    IndexMenu->setObjectName(QStringLiteral("IndexMenu"));
    auto *group = new QActionGroup(IndexMenu);
    int i = 0;
    // The position of a caption is the number kept in the registry and passed to ApplySearchField,
    // so reordering the captions would change the meaning of stored choices.
    for (const char *t : {"Réf.", "Réf. d'origine", "Code à barres"}) {
        QAction *a = IndexMenu->addAction(QString::fromUtf8(t));
        a->setCheckable(true);
        a->setData(i);
        group->addAction(a);
        connect(a, &QAction::triggered, this, GuardSlot([this, i] { ChangeIndex(i); }));
        ++i;
    }
    auto *dots = new QToolButton(Page);
    dots->setObjectName(Name);
    dots->setText(QStringLiteral("..."));
    dots->setFocusPolicy(Qt::NoFocus);
    dots->setMenu(IndexMenu);
    dots->setPopupMode(QToolButton::InstantPopup);
    Bar->addWidget(dots);
    return dots;
}

void TDocumentEditor::ChangeIndex(int Item)
{
    // Anything outside 0 to 2 falls back to the first field: a stored 7 becomes 0, and 0 is then
    // what gets applied, ticked and written back.
    m_searchField = Item >= 0 && Item <= 2 ? Item : 0;
    ApplySearchField(m_searchField);
    if (IndexMenu)
        for (QAction *a : IndexMenu->actions())
            a->setChecked(a->data().toInt() == m_searchField);
    // Without a key from KeepPlacement the choice lasts as long as the window.
    if (m_placementKey.isEmpty())
        return;
    Registry r;
    if (r.OpenKey(m_placementKey, true))
        r.WriteInteger(QStringLiteral("Index"), m_searchField);
}

// Does nothing by itself. ChangeIndex calls it with an index already brought within 0 to 2.
void TDocumentEditor::ApplySearchField(int) {}

void TDocumentEditor::KeepPlacement(const QString &Section)
{
    m_placementKey = QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/") + Section;
    Registry r;
    int index = 0;
    if (r.OpenKey(m_placementKey, false) && r.ValueExists(QStringLiteral("Index")))
        index = r.ReadInteger(QStringLiteral("Index"));
    // The key is set by now, so the index is written back at once, after an unusable value was
    // replaced. The menu gets its tick only if AddSearchFieldButton ran before this.
    ChangeIndex(index);
    RunOnFirstShow(this, [this] { RestoreWindowPlacement(this, m_placementKey, true); });
}

void TDocumentEditor::StorePlacement()
{
    if (!m_placementKey.isEmpty())
        StoreWindowPlacement(this, m_placementKey, true);
}

QLineEdit *TDocumentEditor::NumberEdit(QWidget *Page, const QString &Name, int Width)
{
    eCODE = new QLineEdit(Page);
    eCODE->setObjectName(Name);
    if (Width > 0)
        eCODE->setFixedWidth(Width);
    else
        eCODE->setMaximumWidth(90);
    // Ten characters are what 2147483647 takes, yet 9999999999 fits too; toInt fails on that one,
    // and TypedDocumentNumber deals with it.
    eCODE->setMaxLength(10);
    eCODE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), eCODE));
    // Qt runs the filter installed last first, so Enter is taken here once the window's own
    // filter, installed below, has let the key pass.
    TakeEnter(eCODE, [this] { NumberConfirmed(); });
    // The window sees the edit's keys first (F4 among them).
    eCODE->installEventFilter(this);
    return eCODE;
}

// Gives the typed number, or 0 when it is unusable and no new document is being entered. During an
// insert "12" gives 12, while "0" or an empty edit throws. After NumberBelowOneLeftToFrame, "0",
// "-3" and an empty edit come back as 0, -3 and 0 for the caller to judge, but a number too large
// for an int still throws.
int TDocumentEditor::TypedDocumentNumber() const
{
    const QString typed = eCODE->text().trimmed();
    if (typed.isEmpty() && m_belowOneLeftToFrame)
        return 0;
    bool ok = false;
    const int n = typed.toInt(&ok);
    // Only a new document takes the number; a stored one keeps its own.
    const TDataSet *h = m_header ? m_header->DataSet() : nullptr;
    if ((ok && (n > 0 || m_belowOneLeftToFrame)) || !h || h->State() != dsInsert)
        return ok ? n : 0;
    // The focus and the selection are set before the throw, so the operator can type over the
    // number as soon as the message is closed.
    if (eCODE->isVisible() && eCODE->isEnabled()) {
        eCODE->setFocus();
        eCODE->selectAll();
    }
    if (typed.isEmpty())
        throw Exception(QStringLiteral("Veuillez saisir le numéro du document."));
    throw Exception(QStringLiteral("Numéro invalide : « %1 ». Le numéro du document est un nombre entier "
                                   "de 1 à 2147483647.")
                        .arg(typed));
}

// Call it after NumberEdit, which creates eCODE. It lets a minus sign be typed and makes
// TypedDocumentNumber return values below one instead of refusing them.
void TDocumentEditor::NumberBelowOneLeftToFrame()
{
    m_belowOneLeftToFrame = true;
    eCODE->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), eCODE));
}

QDateEdit *TDocumentEditor::DateEdit(QWidget *Page)
{
    eDate = new QDateEdit(Page);
    eDate->setObjectName(QStringLiteral("eDate"));
    eDate->setCalendarPopup(true);
    BindHeaderDate(eDate, m_header->DataSet());
    return eDate;
}

QDateEdit *TDocumentEditor::PlainDateEdit(QWidget *Page, const QString &Name)
{
    auto *e = new QDateEdit(Page);
    e->setObjectName(Name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

void TDocumentEditor::AddCaptioned(QBoxLayout *Row, const QString &Caption, QWidget *W, int Stretch)
{
    Row->addWidget(new QLabel(Caption, W->parentWidget()));
    Row->addWidget(W, Stretch);
}

// NullCode is the item code that stands for a null field. With NullCode 0, choosing the item whose
// data is 0 clears the field, and a null field shows that item again. Without it, the code chosen
// is written as it is.
QComboBox *TDocumentEditor::FieldChoice(QWidget *Page, const QString &Name, const QString &Field,
                                        std::optional<int> NullCode)
{
    auto *c = new QComboBox(Page);
    c->setObjectName(Name);
    c->setMinimumWidth(160);
    m_choices.append({c, Field, NullCode});
    TDataSet *h = m_header->DataSet();
    // activated comes from the operator's choice and not from setCurrentIndex, so ShowHeaderFields
    // can set the list without writing back to the header.
    connect(c, &QComboBox::activated, this, GuardSlot([h, c, Field, NullCode](int) {
                // Read before the header goes into edit: showing it again resets the list.
                const int chosen = c->currentData().toInt();
                if (h->State() == dsBrowse && !h->IsEmpty())
                    h->Edit();
                // An empty header stays in browse state, and there is no record to take the
                // choice.
                if (h->State() == dsBrowse)
                    return;
                if (NullCode && chosen == *NullCode)
                    h->FieldByName(Field)->Clear();
                else
                    h->FieldByName(Field)->setAsInteger(chosen);
            }));
    return c;
}

QDateEdit *TDocumentEditor::FieldDate(QWidget *Page, const QString &Name, const QString &Field)
{
    QDateEdit *e = OptionalDateEdit(Page, Name);
    // Registered so that ShowHeaderFields fills, enables and disables the edit along with the
    // header.
    m_dates.append({e, Field});
    TDataSet *h = m_header->DataSet();
    connect(e, &QDateEdit::dateChanged, this, GuardSlot([h, e, Field](const QDate &) {
                if (!h->Active() || (h->IsEmpty() && h->State() != dsInsert))
                    return;
                TField *f = h->FieldByName(Field);
                const QVariant typed = OptionalDate(e);
                // Leaving when both are null or both hold the same value keeps an unchanged date
                // from putting the header into edit and marking it as modified.
                if (typed.isNull() == f->IsNull() &&
                    (typed.isNull() || typed.toDateTime() == f->AsDateTime()))
                    return;
                if (h->State() == dsBrowse) {
                    WritingDate = e;
                    // The guard clears WritingDate even when Edit throws; otherwise
                    // ShowHeaderFields would go on skipping this edit for later documents.
                    const auto written = qScopeGuard([] { WritingDate = nullptr; });
                    h->Edit();
                }
                // typed was read before Edit, so what the header shows while going into edit
                // cannot alter the value written.
                f->setValue(typed);
            }));
    return e;
}

// Grid is set to the new document grid before anything uses it; the grid of lines below it can be
// found by its object name only. Double-clicking a document opens it as EditData does.
QWidget *TDocumentEditor::ListPage(const QString &Title, TProGrid *&Grid, const QList<GridColumn> &Documents,
                                   const QList<GridColumn> &Lines)
{
    auto *page = new QWidget(Pages);
    auto *v = new QVBoxLayout(page);
    Grid = new TProGrid(page);
    Grid->setObjectName(QStringLiteral("Grille"));
    Grid->setDataSource(m_header);
    AddGridColumns(Grid, Documents);
    // The printed state shows as the list's mark; its number (0 or 1) says nothing to the operator.
    for (const GridColumn &c : Documents)
        if (qstrcmp(c.Field, "PRINTED") == 0 && m_header->DataSet())
            ShowPrintedMark(Grid, m_header->DataSet());
    Grid->OnDblClick = [this](QObject *) { EditData(); };
    auto *lines = new TProGrid(page);
    lines->setObjectName(QStringLiteral("GrilleDetails"));
    lines->setDataSource(m_lines);
    lines->setReadOnly(true);
    AddGridColumns(lines, Lines);
    if (!Title.isEmpty())
        v->addWidget(new QLabel(Title, page));
    v->addWidget(Grid, 3);
    v->addWidget(lines, 2);
    return page;
}

TProGrid *TDocumentEditor::DocumentList(QWidget *Parent, const QString &Name,
                                        const QList<QPair<QString, QString>> &Columns, int Width)
{
    TProGrid *g = BoundGrid(Parent, Name, m_header, Columns, Width);
    g->setReadOnly(true);
    g->OnDblClick = [this](QObject *) { EditData(); };
    return g;
}

TProGrid *TDocumentEditor::ListedLines(QWidget *Parent, const QList<QPair<QString, QString>> &Columns,
                                       int Width)
{
    return LineGrid(Parent, QStringLiteral("ListLines"), Columns, Width);
}

TProGrid *TDocumentEditor::LineGrid(QWidget *Parent, const QString &Name,
                                    const QList<QPair<QString, QString>> &Columns, int Width)
{
    TProGrid *g = BoundGrid(Parent, Name, m_lines, Columns, Width);
    g->setReadOnly(true);
    return g;
}

// Ref and D hand back the row's own search edits, renamed for the window; the row made them, so
// the caller must not create its own. The callbacks capture this window, which is also the row's
// parent. SearchEntered, ConfirmTyped's field lookup and the navigator's check of pending typing
// all work on the Row set here.
TLineEntryRow *TDocumentEditor::LineEntry(TProGrid *Grid, TRecherche *&Ref, const QString &RefName,
                                          TRecherche *&D, const QString &DName, const QString &DColumn)
{
    Row = new TLineEntryRow(Grid, m_produits, this);
    Ref = Row->RefSearch();
    Ref->setObjectName(RefName);
    D = Row->DSearch();
    D->setObjectName(DName);
    Row->SetSearchColumns(QStringLiteral("REF"), DColumn);
    Row->IsNewRow = [this] { return IsNewLineRow(); };
    Entry = Row->Keys();
    Entry->OnConfirm = [this](bool Forward) { return ConfirmLine(Forward); };
    Entry->OnClear = [this](QWidget *From) { ClearLine(From); };
    Entry->OnSearchEnter = [this](QWidget *Search) { return SearchEntered(Search); };
    // A new line the database refuses comes back on the new-line row as typed.
    Row->KeepTyped([this] { GoToNewLine(); }, [this] { return IsNewLineRow(); },
                   [this](QWidget *Search) { SearchEntered(Search); });
    return Row;
}

void TDocumentEditor::KeepTyped(TLineEntryRow *Product)
{
    Product->KeepTyped([this] { GoToNewLine(); });
}

// The product is taken from the search before the product list is hidden. The result tells whether
// the products hold any record; without a products data set it is false. LineEntry must have run,
// as Row is used untested.
bool TDocumentEditor::SearchEntered(QWidget *)
{
    Row->TakeSearchedProduct();
    Row->HideProducts();
    return m_produits && !m_produits->IsEmpty();
}

TLineOperations *TDocumentEditor::OfferLineOperations(IDocumentLines *Lines, int Offered, QBoxLayout *Tools,
                                                      QTabWidget *Body, const QString &RateCaption)
{
    TLineOperations::TPlace place;
    // Row and Minus are copied at this moment, so LineEntry has to run before the operations are
    // offered.
    place.Row = Row;
    place.Minus = Minus;
    place.Tools = Tools;
    place.Pages = Body;
    place.RateCaption = RateCaption;
    Operations = new TLineOperations(Lines, TLineOperations::Operations::fromInt(Offered), place, this);
    // Read back, so that the window's pointer is the button the operations work with.
    Minus = Operations->Minus;
    Operations->Ready = [this] { return HasDocument(); };
    Operations->PostHeader = [this] { PostHeader(); };
    // The header comes first because showing it may open other lines; the entry row then follows
    // the line that is current afterwards.
    Operations->Changed = [this] {
        ShowHeader();
        SyncEntry();
    };
    return Operations;
}

// True means the document is gone: Dropped needs nothing more, Ask needs a Yes and a Delete that
// returned. An exception from Delete passes through to the caller, so a refused deletion never
// reports success.
bool TDocumentEditor::DeleteAsked(TDeletion Prepared, const QString &Question,
                                  const std::function<void()> &Delete)
{
    switch (Prepared) {
    case TDeletion::Nothing:
        return false;
    case TDeletion::Dropped:
        return true;
    case TDeletion::Ask:
        break;
    }
    if (MsgDlg(Question, mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    Delete();
    return true;
}

bool TDocumentEditor::HasDocument() const
{
    const TDataSet *h = m_header->DataSet();
    // A document being inserted counts as one before it is posted, even while the data set reports
    // itself empty.
    return h->Active() && (!h->IsEmpty() || h->State() == dsInsert);
}

TLineOutcome TDocumentEditor::ConfirmTyped(const std::function<TLineOutcome(const TLineAnswers &)> &Confirm,
                                           TLineAnswers Answers)
{
    return RunTypedLine(
        [this, &Confirm](const TLineAnswers &Given) {
            // A line's write sets its fields, posts it and reads it again: the grid and the
            // entry row follow it once, written, rather than at each field and read (each
            // would work out the texts of every row on screen). Its questions are asked with
            // the grid following again.
            std::optional<TControlsHeld> held;
            // held lives as long as one attempt: it is destroyed when the lambda returns or
            // throws, so a refused write does not leave the controls held.
            if (TDataSet *lines = m_lines->DataSet())
                held.emplace(lines);
            return Confirm(Given);
        },
        std::move(Answers),
        [this](const TLineOutcome &Question, TLineAnswers &Given) { return AskLine(Question, Given); },
        [this](TLineField Field) { return LineFieldEdit(Field); });
}

bool TDocumentEditor::AskLine(const TLineOutcome &Question, TLineAnswers &Answers)
{
    return AskLineQuestion(Question, Answers, this);
}

QWidget *TDocumentEditor::LineFieldEdit(TLineField Field) const
{
    // Null means there is no edit to send the operator to: the window has no entry row, or the
    // field is none of the three below.
    if (!Row)
        return nullptr;
    switch (Field) {
    case TLineField::Product:
        return Row->StartSearch();
    case TLineField::Quantity:
        return Row->QteEdit;
    case TLineField::Price:
        return Row->PUEdit;
    default:
        return nullptr;
    }
}

// After a stored line the cursor moves one line, down when Forward and up otherwise. After a new
// line it goes to the last one if ToLast is set and else stays. Ending on the new-line row begins
// the next entry at once, so lines can be typed one after another.
void TDocumentEditor::MoveAfterLine(bool WasNewRow, bool ToLast, bool Forward)
{
    TDataSet *L = m_lines->DataSet();
    if (!WasNewRow)
        Forward ? L->Next() : L->Prior();
    else if (ToLast)
        L->Last();
    ShowHeader();
    if (IsNewLineRow())
        GoToNewLine();
}

QToolButton *TDocumentEditor::AddNewLineButton(QWidget *Page, QBoxLayout *Bar)
{
    auto *b = new QToolButton(Page);
    b->setObjectName(QStringLiteral("NewLine"));
    b->setText(QStringLiteral("Nouvelle ligne (F4)"));
    connect(b, &QToolButton::clicked, this, GuardSlot([this] { GoToNewLine(); }));
    Bar->addWidget(b);
    return b;
}

QTabWidget *TDocumentEditor::PaymentTabs(const QString &Name, const QString &DocumentTitle, QWidget *Payments,
                                         const QString &PaymentsTitle)
{
    auto *tabs = new TSteadyTabWidget(this);
    tabs->setObjectName(Name);
    // The tabs take the place of Pages in the layout before addTab gives Pages another parent;
    // done the other way round, the layout would no longer hold Pages and there would be nothing
    // to replace.
    layout()->replaceWidget(Pages, tabs);
    tabs->addTab(Pages, DocumentTitle);
    tabs->addTab(Payments, PaymentsTitle);
    // Connected after both tabs are in, because adding the first one already emits currentChanged
    // and would run PaymentsLeft for nothing.
    WatchPaymentsPage(tabs, Payments);
    return tabs;
}

void TDocumentEditor::WatchPaymentsPage(QTabWidget *Tabs, QWidget *Page)
{
    connect(Tabs, &QTabWidget::currentChanged, this, GuardSlot([this, Tabs, Page](int Index) {
                if (Tabs->widget(Index) == Page) {
                    if (!ShowPayments()) {
                        // With the signals blocked, going back to the first tab does not run this
                        // slot again, so PaymentsLeft is not called for a payments page that was
                        // refused.
                        const QSignalBlocker quiet(Tabs);
                        Tabs->setCurrentIndex(0);
                    }
                } else if (Index == 0) {
                    PaymentsLeft();
                }
            }));
}

void TDocumentEditor::NavigatorLoaded()
{
    Navigator->Loaded();
}

namespace
{
class TEnterTaker : public QObject
{
public:
    TEnterTaker(QLineEdit *Edit, std::function<void()> Action) : QObject(Edit), m_action(std::move(Action))
    {
        Edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return QObject::eventFilter(Watched, Event);
        auto *k = static_cast<QKeyEvent *>(Event);
        // The keypad modifier is not among those tested, since it comes with the keypad's own
        // Enter, which has to count as well.
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
            (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
            return QObject::eventFilter(Watched, Event);
        // A refusal is shown and the key still counts as taken.
        Guarded(m_action);
        return true;
    }

private:
    std::function<void()> m_action;
};
} // namespace

void TDocumentEditor::TakeEnter(QLineEdit *Edit, std::function<void()> Action)
{
    // No pointer is kept: the taker is a child of the edit and is deleted with it.
    new TEnterTaker(Edit, std::move(Action));
}

// Inside the main window the key is not tried here and the answer is false. In a window of its own
// the navigator gets it, and LaTouche sets k to 0 when it has used the key, which is what true
// reports.
bool TDocumentEditor::RunNavigatorKeyAlone(QKeyEvent *Key)
{
    if (MF && MF->isAncestorOf(this))
        return false;
    int k = Key->key();
    Navigator->LaTouche(this, k, Key->modifiers());
    return k == 0;
}

bool TDocumentEditor::ShowHeaderFields()
{
    TDataSet *h = m_header->DataSet();
    if (!h->Active())
        return false;
    const bool any = !h->IsEmpty() || h->State() == dsInsert;
    eDate->setEnabled(any);
    if (any) {
        // During an insert the edit keeps the number proposed by DoNew or typed since, which is
        // not in the header yet.
        if (h->State() != dsInsert)
            eCODE->setText(h->FieldByName(QStringLiteral("NUMERO"))->AsString());
        // Showing the date must not look like typing, which would send it back to the header.
        const QSignalBlocker b(eDate);
        eDate->setDate(h->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date());
        for (const Choice &c : std::as_const(m_choices)) {
            TField *f = h->FieldByName(c.Field);
            const int i = c.Combo->findData(f->IsNull() && c.NullCode ? *c.NullCode : f->AsInteger());
            // A code missing from the list gives -1 and shows the first item; the field itself
            // keeps its value.
            c.Combo->setCurrentIndex(i < 0 ? 0 : i);
        }
        for (const auto &[edit, field] : std::as_const(m_dates)) {
            if (edit == WritingDate)
                continue;
            const QSignalBlocker quiet(edit);
            ShowOptionalDate(edit, h->FieldByName(field)->Value());
        }
    }
    for (const auto &[edit, field] : std::as_const(m_dates))
        edit->setEnabled(any);
    // A new document and an empty list both count as code 0. Going from document 12 to a new one
    // gives 0 against 12 and opens the lines, while showing 12 again leaves them and their current
    // line alone.
    const int code =
        h->State() == dsInsert || h->IsEmpty() ? 0 : h->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (code != m_shownCode) {
        // Stored before OpenLines, so that a header shown again while the lines open finds the
        // code unchanged and does not open them a second time.
        m_shownCode = code;
        OpenLines();
    }
    return any;
}

bool TDocumentEditor::CanCloseTab()
{
    // Without an entry row nothing can be pending. Otherwise the typing is written first, and a
    // refusal keeps the tab open.
    return !Row || Row->ConfirmPending();
}

void TDocumentEditor::DoNew()
{
    // What was typed into the shown document's header is saved by the document's own rules
    // before another one is begun; a refusal stops here, the typing on screen.
    if (TDataSet *h = m_header->DataSet(); h && h->State() == dsEdit) {
        // UpdateRecord brings what the controls still hold into the fields, so Modified is worth
        // asking only afterwards.
        h->UpdateRecord();
        if (h->Modified())
            PostHeader();
    }
    Pages->setCurrentIndex(1);
    // Two new documents in a row both have code 0; with -1 the lines are opened for the second one
    // too. The number is filled in after ShowHeader, which leaves eCODE alone during an insert.
    m_shownCode = -1;
    NewDocument();
    ShowHeader();
    eCODE->setText(QString::number(NextDocumentNumber()));
    SyncEntry();
    eCODE->setFocus();
    eCODE->selectAll();
}

void TDocumentEditor::EditData()
{
    TDataSet *h = m_header->DataSet();
    // An insert under way is not an empty list: it is shown again rather than replaced by another
    // new document.
    if (h->IsEmpty() && h->State() != dsInsert) {
        DoNew();
        return;
    }
    Pages->setCurrentIndex(1);
    SyncEntry();
}

void TDocumentEditor::ShowList()
{
    Pages->setCurrentIndex(0);
}

void TDocumentEditor::NavigatorAction(int Index, bool &Continue)
{
    Actions.Execute(Index, Continue);
}

void TDocumentEditor::NavigatorExecute(int Index)
{
    Actions.Run(Index);
}

// In a new document the number is a value, so Enter just moves on to the date. Otherwise it is a
// search: "125" goes to document 125, and an empty edit searches for 0.
void TDocumentEditor::NumberConfirmed()
{
    if (m_header->DataSet()->State() == dsInsert)
        eDate->setFocus();
    else
        NumberEntered(eCODE->text().toInt());
}

void TDocumentEditor::NumberEntered(int Number)
{
    TDataSet *h = m_header->DataSet();
    // Header changes not yet posted are dropped before the search moves to another record. A
    // number that is not found stays silent when the setup gave no message.
    if (h->State() == dsEdit)
        h->Cancel();
    if (!TDataFrame::GoToNumber(h, Number) && !m_numberNotFound.isEmpty())
        ShowMsg(m_numberNotFound);
}

TDataSet *TDocumentEditor::WindowDataSet(WindowData Role)
{
    if (Role == WindowData::Produits) {
        // The products serve the entry row of the document page, as the shared lists do.
        if (m_listsWithDocument && Pages->currentIndex() != 1) {
            // Notes the reading held back, so that the products are refreshed when the document
            // page comes up.
            m_productsLeft = true;
            return nullptr;
        }
        return m_produits;
    }
    return Role == WindowData::BE ? m_header->DataSet() : nullptr;
}

TDataSet *TDocumentEditor::HeaderDataSet()
{
    return m_header->DataSet();
}

TDataSet *TDocumentEditor::LinesDataSet()
{
    return m_lines->DataSet();
}

// Sees the keys of the controls it was installed on before they do. A key taken here goes no
// further, so keyPressEvent, which gets the keys the controls leave unused, does not start a
// second line for the same press.
bool TDocumentEditor::eventFilter(QObject *Watched, QEvent *Event)
{
    if (newLineKey(Event))
        return true;
    return QWidget::eventFilter(Watched, Event);
}

void TDocumentEditor::keyPressEvent(QKeyEvent *Event)
{
    if (newLineKey(Event))
        return;
    QWidget::keyPressEvent(Event);
}

bool TDocumentEditor::RenumberAsked(TDataSet *Header, const QString &Question, const QString &NumberField)
{
    // A document still being inserted has no stored number to change; its number is typed in the
    // number edit instead.
    if (!Header || !Header->Active() || Header->IsEmpty() || Header->State() == dsInsert)
        return false;
    QString answer = Header->FieldByName(NumberField)->AsString();
    // AskText starts from the present number and changes answer in place. If the operator gives
    // up, Renumber is not called and the result is false.
    return AskText(Question, answer) && TDataFrame::Renumber(Header, answer, NumberField);
}
