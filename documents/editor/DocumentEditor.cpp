#include "documents/editor/DocumentEditor.h"

#include "components/qoDataLink.h"
#include "core/datamodule/DataFrame.h"
#include "core/mainwindow/FirstShow.h"
#include "core/mainwindow/WindowPlacement.h"
#include "platform/Registry.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "documents/editor/DocumentWidgets.h"

#include "components/ProGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QKeyEvent>
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <tuple>

TDocumentEditor::TDocumentEditor(const QString &Caption, const QString &NavigatorCaption, TDataSource *Header,
                                 TDataSource *Lines, TDataSet *Produits, QWidget *parent)
    : QWidget(parent), m_header(Header), m_lines(Lines), m_produits(Produits)
{
    setWindowTitle(Caption);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(Pages);
    Navigator =
        DocumentNavigator(this, Header, NavigatorCaption, [this](int Index) { NavigatorExecute(Index); });
    Header->OnDataChange = [this](TDataSource *, TField *F) {
        if (!F)
            Guarded([this] { ShowHeader(); });
    };
    Lines->OnDataChange = [this](TDataSource *, TField *F) {
        if (!F && Pages->currentIndex() == 1)
            Guarded([this] { SyncEntry(); });
    };
    // F4 is the window's wherever the focus is (a grid or a date edit would take it for
    // itself): the window previews the keys of its controls.
    RunOnFirstShow(this, [this] {
        for (QWidget *w : findChildren<QWidget *>())
            w->installEventFilter(this);
    });
}

bool TDocumentEditor::newLineKey(QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return false;
    auto *k = static_cast<QKeyEvent *>(Event);
    if (k->key() != Qt::Key_F4 || k->modifiers() != Qt::NoModifier)
        return false;
    Guarded([this] {
        if (Pages->currentIndex() != 1)
            EditData();
        GoToNewLine();
    });
    return true;
}

TDocumentEditor::~TDocumentEditor()
{
    m_header->OnDataChange = nullptr;
    m_lines->OnDataChange = nullptr;
}

void TDocumentEditor::AddSearchFieldButton(QWidget *Page, QBoxLayout *Bar)
{
    IndexMenu = new QMenu(this);
    auto *group = new QActionGroup(IndexMenu);
    int i = 0;
    for (const char *t : {"Réf.", "Réf. d'origine", "Code à barres"}) {
        QAction *a = IndexMenu->addAction(QString::fromUtf8(t));
        a->setCheckable(true);
        a->setData(i);
        group->addAction(a);
        connect(a, &QAction::triggered, this, GuardSlot([this, i] { ChangeIndex(i); }));
        ++i;
    }
    auto *dots = new QToolButton(Page);
    dots->setObjectName(QStringLiteral("IndexButton"));
    dots->setText(QStringLiteral("..."));
    dots->setFocusPolicy(Qt::NoFocus);
    dots->setMenu(IndexMenu);
    dots->setPopupMode(QToolButton::InstantPopup);
    Bar->addWidget(dots);
}

void TDocumentEditor::ChangeIndex(int Item)
{
    m_searchField = Item >= 0 && Item <= 2 ? Item : 0;
    ApplySearchField(m_searchField);
    if (IndexMenu)
        for (QAction *a : IndexMenu->actions())
            a->setChecked(a->data().toInt() == m_searchField);
    if (m_placementKey.isEmpty())
        return;
    Registry r;
    if (r.OpenKey(m_placementKey, true))
        r.WriteInteger(QStringLiteral("Index"), m_searchField);
}

void TDocumentEditor::ApplySearchField(int) {}

void TDocumentEditor::KeepPlacement(const QString &Section)
{
    m_placementKey = QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/") + Section;
    Registry r;
    int index = 0;
    if (r.OpenKey(m_placementKey, false) && r.ValueExists(QStringLiteral("Index")))
        index = r.ReadInteger(QStringLiteral("Index"));
    ChangeIndex(index);
    RunOnFirstShow(this, [this] { RestoreWindowPlacement(this, m_placementKey, true); });
}

void TDocumentEditor::StorePlacement()
{
    if (!m_placementKey.isEmpty())
        StoreWindowPlacement(this, m_placementKey, true);
}

QLineEdit *TDocumentEditor::NumberEdit(QWidget *Page)
{
    eCODE = new QLineEdit(Page);
    eCODE->setObjectName(QStringLiteral("eCODE"));
    eCODE->setMaximumWidth(90);
    eCODE->installEventFilter(this);
    return eCODE;
}

QDateEdit *TDocumentEditor::DateEdit(QWidget *Page)
{
    eDate = new QDateEdit(Page);
    eDate->setObjectName(QStringLiteral("eDate"));
    eDate->setCalendarPopup(true);
    BindHeaderDate(eDate, m_header->DataSet());
    return eDate;
}

QComboBox *TDocumentEditor::FieldChoice(QWidget *Page, const QString &Name, const QString &Field,
                                        std::optional<int> NullCode)
{
    auto *c = new QComboBox(Page);
    c->setObjectName(Name);
    c->setMinimumWidth(160);
    m_choices.append({c, Field, NullCode});
    TDataSet *h = m_header->DataSet();
    connect(c, &QComboBox::activated, this, GuardSlot([h, c, Field, NullCode](int) {
                // Read before the header goes into edit: showing it again resets the list.
                const int chosen = c->currentData().toInt();
                if (h->State() == dsBrowse && !h->IsEmpty())
                    h->Edit();
                if (h->State() == dsBrowse)
                    return;
                if (NullCode && chosen == *NullCode)
                    h->FieldByName(Field)->Clear();
                else
                    h->FieldByName(Field)->setAsInteger(chosen);
            }));
    return c;
}

void TDocumentEditor::AddLineButtons(QWidget *Page, QBoxLayout *Bar, std::function<void(bool Down)> MoveLine,
                                     std::function<void()> NewLine)
{
    for (const auto &[name, text, down] :
         {std::tuple{"LineDown", "▼", true}, std::tuple{"LineUp", "▲", false}}) {
        auto *b = new QPushButton(QString::fromUtf8(text), Page);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        const bool d = down;
        connect(b, &QPushButton::clicked, this, GuardSlot([this, MoveLine, d] {
                    MoveLine(d);
                    SyncEntry();
                }));
        Bar->addWidget(b);
    }
    auto *nl = new QPushButton(QStringLiteral("Nouvelle ligne (F4)"), Page);
    nl->setFocusPolicy(Qt::NoFocus);
    connect(nl, &QPushButton::clicked, this, GuardSlot([NewLine] { NewLine(); }));
    Bar->addWidget(nl);
}

QWidget *TDocumentEditor::ListPage(const QString &Title, TProGrid *&Grid,
                                   std::initializer_list<GridColumn> Documents,
                                   std::initializer_list<GridColumn> Lines)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    Grid = new TProGrid(page);
    Grid->setObjectName(QStringLiteral("Grille"));
    Grid->setDataSource(m_header);
    AddGridColumns(Grid, Documents);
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

bool TDocumentEditor::ShowHeaderFields()
{
    TDataSet *h = m_header->DataSet();
    if (!h->Active())
        return false;
    const bool any = !h->IsEmpty() || h->State() == dsInsert;
    eDate->setEnabled(any);
    if (any) {
        if (h->State() != dsInsert)
            eCODE->setText(h->FieldByName(QStringLiteral("NUMERO"))->AsString());
        const QSignalBlocker b(eDate);
        eDate->setDate(h->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date());
        for (const Choice &c : std::as_const(m_choices)) {
            TField *f = h->FieldByName(c.Field);
            const int i = c.Combo->findData(f->IsNull() && c.NullCode ? *c.NullCode : f->AsInteger());
            c.Combo->setCurrentIndex(i < 0 ? 0 : i);
        }
    }
    const int code =
        h->State() == dsInsert || h->IsEmpty() ? 0 : h->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (code != m_shownCode) {
        m_shownCode = code;
        OpenLines();
    }
    return any;
}

void TDocumentEditor::DoNew()
{
    Pages->setCurrentIndex(1);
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

void TDocumentEditor::NavigatorExecute(int Index)
{
    switch (Index) {
    case 4:
        DoNew();
        break;
    case 5:
        Pages->setCurrentIndex(1);
        if (DeleteDocument()) {
            m_shownCode = -1;
            ShowHeader();
        }
        break;
    case 6:
        EditData();
        break;
    case 7:
        Pages->setCurrentIndex(1);
        PostHeader();
        break;
    case 10:
        ShowList();
        break;
    case 11:
        PrintDocument();
        break;
    default:
        break;
    }
}

void TDocumentEditor::NumberEntered(int Number)
{
    TDataSet *h = m_header->DataSet();
    if (h->State() == dsEdit)
        h->Cancel();
    TDataFrame::GoToNumber(h, Number);
}

TDataSet *TDocumentEditor::WindowDataSet(WindowData Role)
{
    if (Role == WindowData::Produits)
        return m_produits;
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

bool TDocumentEditor::eventFilter(QObject *Watched, QEvent *Event)
{
    if (newLineKey(Event))
        return true;
    if (Watched == eCODE && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] {
                if (m_header->DataSet()->State() == dsInsert)
                    eDate->setFocus();
                else
                    NumberEntered(eCODE->text().toInt());
            });
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TDocumentEditor::keyPressEvent(QKeyEvent *Event)
{
    if (newLineKey(Event))
        return;
    QWidget::keyPressEvent(Event);
}
