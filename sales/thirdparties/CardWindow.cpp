/*
 * Builds and drives a card window: a searchable list of records, a header with code and name, and
 * tabs for the rest. A concrete window calls buildShell first, then adds its tabs and fields,
 * since these hang on the widgets made there. Afterwards the list dataset leads: each scroll runs
 * ScrollTiers, which refreshes the code edit and the search, calls Moved and lets RefreshData load
 * the visible tab. Navigator buttons, renaming and closing act on that same dataset, and m_syncing
 * marks the moments when the code edit is filled by the program.
 */
#include "sales/thirdparties/CardWindow.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "sales/thirdparties/CardLists.h"
#include "sales/thirdparties/LocationTree.h"
#include "sales/thirdparties/MoneyFormats.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TCardWindow::TCardWindow(const Spec &S, QWidget *parent) : QWidget(parent), m_spec(S)
{
    setWindowTitle(QString::fromUtf8(S.Caption));
}

TCardWindow::~TCardWindow() = default;

// Columns are pairs of field and title. The named wide fields get 300 pixels, the others 8 per
// title character plus 24, but at least 110: a title of 12 characters gives 120, one of 4 would
// give 56 and so gets 110.
TProGrid *TCardWindow::addGrid(QWidget *Parent, TDataSource *Source,
                               std::initializer_list<std::pair<const char *, const char *>> Columns)
{
    auto *g = new TProGrid(Parent);
    g->setDataSource(Source);
    for (const auto &[field, title] : Columns) {
        TFieldColumn *c = g->AddColumn();
        c->setFieldName(QString::fromLatin1(field));
        c->Title()->setCaption(QString::fromUtf8(title));
        const QByteArray f(field);
        const bool wide = f == "RSOUNOM" || f == "D" || f == "NomPrenom" || f == "eEmballage" || f == "INFOS";
        c->setWidth(wide ? 300 : std::max(110, int(QString::fromUtf8(title).size()) * 8 + 24));
    }
    return g;
}

// The order of Fields matters: the last one is entered as Confirming, the ones before it as plain
// values. For OPDATE, INFOS, MONTANT, that is MONTANT.
TGridRowEditor *TCardWindow::rowEditor(TProGrid *Grid, TDataSource *Source, const QStringList &Fields)
{
    auto *editor = new TGridRowEditor(Grid, Source);
    for (qsizetype i = 0; i < Fields.size(); ++i)
        editor->AddField(Fields[i], i + 1 == Fields.size() ? TLineEntry::Confirming : TLineEntry::Value);
    return editor;
}

// The dataset is taken from Source now and captured by the button's handlers, so Source has to be
// linked to it before this call and the dataset has to outlive the editor.
TGridRowEditor *TCardWindow::balanceEditor(TProGrid *Grid, TDataSource *Source)
{
    TGridRowEditor *editor = rowEditor(Grid, Source, {"OPDATE", "INFOS", "MONTANT"});
    TDataSet *lines = Source->DataSet();
    ShowAsMoney(lines, {}, {QStringLiteral("MONTANT")});
    editor->AddDeleteButton(
        QStringLiteral("DeleteAncienSolde"), QStringLiteral("Supprime cette ligne"),
        [lines] { DeleteBalanceLine(lines); },
        [lines] { return !lines->IsEmpty() || lines->State() == dsInsert; });
    return editor;
}

// Makes an in-memory dataset with one integer field and one posted row, whose value starts null. A
// picker bound to it thus has a record to write the choice into without touching any stored table.
// Both objects belong to Owner.
TDataSource *TCardWindow::pickedList(QObject *Owner, const QString &Field)
{
    auto *codes = new TClientDataSet(Owner);
    codes->setObjectName(QStringLiteral("Codes"));
    codes->FieldDefs() << TFieldDef{Field, ftInteger};
    codes->CreateDataSet();
    codes->Append();
    codes->Post();
    auto *source = new TDataSource(Owner);
    source->setDataSet(codes);
    return source;
}

// Binds to the first field of Picked's dataset, so that dataset must already have its fields, as
// the one from pickedList does. The lookup source is owned by Picked, but the edit is created
// without a parent, so the caller has to place it.
TqoDBLookupEdit *TCardWindow::picker(const QString &Name, TDataSource *Picked, TDataSet *List,
                                     const QString &Display)
{
    auto *lookup = new TDataSource(Picked);
    lookup->setDataSet(List);
    auto *e = new TqoDBLookupEdit;
    e->setObjectName(Name);
    e->setShowTitle(false);
    e->setDataSource(Picked);
    e->setDataField(Picked->DataSet()->Fields().first()->FieldName());
    e->setLookupSource(lookup);
    e->setLookupField(QStringLiteral("CODE"));
    e->setLookupDisplay(Display);
    return e;
}

// A line still being inserted is simply cancelled, with no question, as nothing of it is stored
// yet. A stored line is deleted after confirmation.
void TCardWindow::DeleteBalanceLine(TDataSet *S)
{
    if (!S->Active() || (S->IsEmpty() && S->State() != dsInsert))
        return;
    if (S->State() == dsInsert) {
        S->Cancel();
        return;
    }
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation,
               mbYes | mbNo) == 6)
        S->Delete();
}

// Called before addTab, addEdit and the other builders, which need LaPage. The list's own
// BeforePost must be set before this call for the name check to keep it, and its AfterScroll is
// replaced at the end.
void TCardWindow::buildShell(TqoDataSet *List, TDataSource *Source,
                             std::initializer_list<std::pair<const char *, const char *>> Columns)
{
    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QString::fromUtf8(m_spec.NavigatorCaption));
    Navigator->setDataSource(Source);
    TqoDBButtonSet buttons{dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel};
    if (m_spec.WithEdit)
        buttons = {dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxEdit, dxPost, dxCancel, dxSearch};
    Navigator->setVisibleBtns(buttons);
    Navigator->OnExecute = [this](QObject *Sender, int Index, bool &Continue) {
        NavigatorExecute(Sender, Index, Continue);
    };

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    CltGrid = addGrid(this, Source, Columns);
    CltGrid->setObjectName(QStringLiteral("CltGrid"));
    CltGrid->setReadOnly(true);
    CltGrid->installEventFilter(this);
    // A click lands on the painted rows, not on the grid: the column clicked is seen there.
    CltGrid->viewport()->installEventFilter(this);
    // A double click reaches the grid's painted rows, not the grid itself.
    CltGrid->OnDblClick = [this](QObject *) { showCard(); };
    // Searching a long list asks the server for the first match while the list is still
    // being read: the indexes ignore case, as the server's search does.
    for (const char *f : {"PRINCIPAL", "RSOUNOM"})
        List->AddIndex(QString::fromLatin1(f), QString::fromLatin1(f), ixCaseInsensitive);
    ListSearch = new TGridRowEditor(CltGrid, Source);
    // A search edit is offered while its own column is selected and no new card is being inserted.
    // The lambda keeps the bare pointer Field, which is valid because string literals are passed.
    const auto onColumn = [this](const char *Field) {
        return [this, Field] {
            return CardList()->State() != dsInsert &&
                   CltGrid->SelectedIndex() == CltGrid->ColumnIndex(QString::fromLatin1(Field));
        };
    };
    for (const char *f : {"PRINCIPAL", "RSOUNOM"}) {
        auto *search = new TRecherche;
        search->setObjectName(f[0] == 'P' ? QStringLiteral("rxN") : QStringLiteral("eDenominationFind"));
        search->setDataSet(List);
        search->setField(QString::fromLatin1(f));
        search->setIndexName(QString::fromLatin1(f));
        search->installEventFilter(this);
        // Left at the start and Right at the end of the text go to the neighbouring column.
        search->setOnKeyDown([this, search](QObject *, int &Key, Qt::KeyboardModifiers) {
            if (!((Key == Qt::Key_Left && search->BofLine()) || (Key == Qt::Key_Right && search->EofLine())))
                return;
            // If the selection didn't move, the grid is at its edge and the key is left to the
            // edit. Otherwise the key is consumed, and Refresh has to come before the focus call,
            // which looks for the search edit that is now showing.
            const int before = CltGrid->SelectedIndex();
            Key == Qt::Key_Left ? CltGrid->SelectPriorIndex() : CltGrid->SelectNextIndex();
            if (CltGrid->SelectedIndex() == before)
                return;
            Key = 0;
            ListSearch->Refresh();
            focusListSearch();
        });
        ListSearch->AddEditor(search, QString::fromLatin1(f), TLineEntry::Search, onColumn(f));
        (f[0] == 'P' ? rxN : eDenominationFind) = search;
    }
    // Enter in a search opens the card of the record found.
    ListSearch->Keys()->OnSearchEnter = [this](QWidget *) {
        // Without separate pages the card is already in view, so showCard does nothing and the
        // focus stays where it is.
        showCard();
        if (Pages)
            FocusAndSelect(rxClient);
        return false;
    };
    auto *card = new QWidget(this);
    // Page 0 is the list and page 1 the card; showList and showCard rely on this order. In the
    // other layout Pages isn't created, and the code tests it to tell the two apart.
    if (m_spec.SeparatePages) {
        Pages = new QStackedWidget(this);
        Pages->addWidget(CltGrid);
        Pages->addWidget(card);
        lay->addWidget(Pages);
    } else {
        lay->addWidget(CltGrid, 2);
        lay->addWidget(card, 3);
    }
    m_cardLayout = new QVBoxLayout(card);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_header = new QHBoxLayout;
    CodeClt = new QLineEdit(card);
    CodeClt->setObjectName(QStringLiteral("CodeClt"));
    CodeClt->setMaximumWidth(140);
    CodeClt->installEventFilter(this);
    RenameBtn = new QToolButton(card);
    RenameBtn->setObjectName(QStringLiteral("RenameBtn"));
    RenameBtn->setText(QStringLiteral("..."));
    rxClient = new TqoDBEdit(card);
    rxClient->setObjectName(QStringLiteral("rxClient"));
    rxClient->setTitleCaption(QStringLiteral("Fr."));
    rxClient->setDataSource(Source);
    rxClient->setDataField(QStringLiteral("RSOUNOM"));
    m_header->addWidget(new QLabel(QStringLiteral("Code"), card));
    m_header->addWidget(CodeClt);
    m_header->addWidget(RenameBtn);
    m_header->addWidget(rxClient, 1);
    m_cardLayout->addLayout(m_header);
    if (m_spec.NameCheck) {
        qoTiers =
            new QCheckBox(QStringLiteral("Vérifier l'existence de ce nom dans la liste des tiers"), card);
        qoTiers->setObjectName(QStringLiteral("qoTiers"));
        qoTiers->setChecked(true);
        m_cardLayout->addWidget(qoTiers);
        // The operator is asked before the frame's own rules run, whatever posts the new card
        // (the navigator, the tab closing, the program closing).
        List->BeforePost = [this, rules = List->BeforePost](TDataSet *D) {
            // Changes to an existing card are not questioned. The tests run from left to right, so
            // the operator is asked only when the box is ticked and NameTaken has found the name.
            if (D->State() == dsInsert && qoTiers->isChecked() && NameTaken() &&
                MsgDlg(QString::fromUtf8(m_spec.TwinQuestion), mtConfirmation, mbYes | mbNo) != 6) {
                // A refusal drops the new card altogether, and the exception keeps the post from
                // going on.
                D->Cancel();
                throw Exception(QStringLiteral("Opération abandonnée."));
            }
            if (rules)
                rules(D);
        };
    }
    LaPage = new QTabWidget(card);
    LaPage->setObjectName(QStringLiteral("LaPage"));
    m_cardLayout->addWidget(LaPage, 1);

    // Typing reaches the record only for a new card or an empty list; on an existing card the text
    // is a code to look for with Enter, and changing the stored code goes through RenameBtnClick.
    // textEdited isn't emitted by setText, so the upper-casing doesn't call this handler again.
    connect(CodeClt, &QLineEdit::textEdited, this, GuardSlot([this](const QString &Text) {
                const QString upper = Text.toUpper();
                if (upper != Text)
                    CodeClt->setText(upper);
                TqoDataSet *T = CardList();
                if (m_syncing || !(T->State() == dsInsert || T->IsEmpty()))
                    return;
                // An empty list in browse state has to enter an editing state before a field can
                // be written.
                if (T->State() == dsBrowse)
                    T->Edit();
                TField *f = T->FieldByName(CodeField());
                // An emptied code is stored as null rather than as 0 or an empty string, so that
                // RequiredMissing can see that a required code is absent.
                if (upper.isEmpty())
                    f->Clear();
                else if (NumericCodes())
                    f->setAsInteger(upper.toInt());
                else
                    f->setAsString(upper);
            }));
    connect(RenameBtn, &QToolButton::clicked, this, GuardSlot([this] { RenameBtnClick(); }));
    connect(LaPage, &QTabWidget::currentChanged, this, GuardSlot([this](int Index) {
                if (Index <= 0)
                    return;
                TqoDataSet *T = CardList();
                // Another tab needs the record stored, and a record to show.
                try {
                    // Raised inside the try so that an empty list takes the same way back to the
                    // first tab as a refused post.
                    if (T->IsEmpty() && T->State() != dsInsert)
                        throw EAbort();
                    T->CheckBrowseMode();
                } catch (...) {
                    // With signals blocked, going back to tab 0 doesn't re-enter this handler. The
                    // exception is then passed on so that the reason for the refusal isn't lost.
                    QSignalBlocker b(LaPage);
                    LaPage->setCurrentIndex(0);
                    throw;
                }
                RefreshData();
            }));
    List->AfterScroll = [this](TDataSet *) { ScrollTiers(); };
}

// The caption doubles as the page's object name, which RefreshData hands to OpenTabData: changing
// a caption changes the key the tab's data is loaded by. The form layout is added first because
// formOf takes item 0.
QWidget *TCardWindow::addTab(const QString &Caption)
{
    auto *page = new QWidget(LaPage);
    page->setObjectName(Caption);
    auto *v = new QVBoxLayout(page);
    v->addLayout(new QFormLayout);
    LaPage->addTab(page, Caption);
    return page;
}

// Valid for pages made by addTab; a page without a layout, or with an empty one, would be
// dereferenced through a null pointer.
QFormLayout *TCardWindow::formOf(QWidget *Tab)
{
    return qobject_cast<QFormLayout *>(Tab->layout()->itemAt(0)->layout());
}

// The object name is "e" followed by the field, so Field "D" gives "eD". The title is part of the
// edit itself, hence the one-argument addRow.
TqoDBEdit *TCardWindow::addEdit(QWidget *Parent, QFormLayout *Form, TDataSource *Source, const char *Field,
                                const char *Caption)
{
    auto *e = new TqoDBEdit(Parent);
    e->setObjectName(QStringLiteral("e") + QString::fromLatin1(Field));
    e->setTitleCaption(QString::fromUtf8(Caption));
    e->setTitleWidth(170);
    e->setDataSource(Source);
    e->setDataField(QString::fromLatin1(Field));
    Form->addRow(e);
    return e;
}

// Record receives the chosen CODE in Field, while List supplies the rows and the Display text. A
// list without a CODE field can't be used here.
TqoDBLookupEdit *TCardWindow::addPicker(QWidget *Parent, QFormLayout *Form, TDataSource *Record,
                                        const char *Name, const char *Field, TDataSource *List,
                                        const char *Display, const char *Caption, const char *Empty)
{
    auto *e = new TqoDBLookupEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    e->setShowTitle(true);
    e->setTitleCaption(QString::fromUtf8(Caption));
    e->setTitleWidth(170);
    e->setDataSource(Record);
    e->setDataField(QString::fromLatin1(Field));
    e->setLookupSource(List);
    e->setLookupField(QStringLiteral("CODE"));
    e->setLookupDisplay(QString::fromLatin1(Display));
    e->setDisplayEmpty(QString::fromUtf8(Empty));
    Form->addRow(e);
    return e;
}

// The source belongs to this window, the list does not. A closed list is opened on first use, and
// a null List gives a source with no data.
TDataSource *TCardWindow::sharedSource(TDataSet *List)
{
    auto *source = new TDataSource(this);
    source->setDataSet(List);
    if (List && !List->Active())
        Guarded([List] { List->Open(); });
    return source;
}

void TCardWindow::addPlacePickers(QWidget *Tab, TDataSource *Record, const TCardLists &Lists)
{
    addPicker(Tab, formOf(Tab), Record, "eRegion", "REGION", Lists.dsRegions, "REGION",
              "Région :", "(Aucune région)");
    auto *location = new TLocationTree(Tab);
    location->setObjectName(QStringLiteral("eDecoupage"));
    location->setTitleCaption(QStringLiteral("Découpage ou localisation du tiers :"));
    location->setTitleWidth(170);
    location->setToolTip(QStringLiteral("Découpage ou localisation du tiers"));
    location->setLocations(Lists.Decoupage);
    location->setDataSource(Record);
    location->setDataField(QStringLiteral("DECOUPAGE"));
    formOf(Tab)->addRow(location);
    // Without DM the two pickers fed by its lists are left out, and the remaining rows close up.
    if (DM) {
        addPicker(Tab, formOf(Tab), Record, "eActivity", "ACTIVITY", sharedSource(DM->Secteurs), "SECTEUR",
                  "Activité :");
        addPicker(Tab, formOf(Tab), Record, "eFJ", "FJ", sharedSource(DM->FJ), "REF", "Forme juridique :");
    }
    addPicker(Tab, formOf(Tab), Record, "eFamille", "FAMILLE", Lists.dsFT, "LIBELLE", "Famille de tiers :");
    addPicker(Tab, formOf(Tab), Record, "eT_RC", "T_RC", Lists.dsRC, "LIBELLE", "Nature du registre :");
}

// Matches the caption exactly, accents and case included, and returns nullptr when no tab has it,
// so the result needs a test before use.
QWidget *TCardWindow::Tab(const QString &Caption) const
{
    for (int i = 0; i < LaPage->count(); ++i)
        if (LaPage->tabText(i) == Caption)
            return LaPage->widget(i);
    return nullptr;
}

// The field that the code edit shows, fills, renames and locates by. The list's search and its
// index name PRINCIPAL directly and don't follow this method.
QString TCardWindow::CodeField() const
{
    return QStringLiteral("PRINCIPAL");
}

// With a FORMAT_TIERS below 1, a new card starts with the cursor in the code edit; otherwise it
// starts in the name.
bool TCardWindow::HandTyped() const
{
    return CompanyInt(QStringLiteral("FORMAT_TIERS")) < 1;
}

// The record holding the largest signed 32-bit integer as its CODE is kept from the navigator's
// delete button.
bool TCardWindow::Undeletable() const
{
    return CardList()->FieldByName(QStringLiteral("CODE"))->AsInteger() == 2147483647;
}

// Counts stored fields that are required and null, leaving CODE out, so a new card isn't held
// incomplete for lacking it. A name made of spaces alone counts as missing.
bool TCardWindow::RequiredMissing() const
{
    const TDataSet *T = CardList();
    for (TField *f : T->Fields())
        if (f->Required() && f->FieldKind() == fkData && f->IsNull() &&
            f->FieldName() != QLatin1String("CODE"))
            return true;
    return T->FieldByName(QStringLiteral("RSOUNOM"))->AsString().trimmed().isEmpty();
}

void TCardWindow::showCard()
{
    if (Pages)
        Pages->setCurrentIndex(1);
}

void TCardWindow::showList()
{
    if (Pages)
        Pages->setCurrentIndex(0);
}

// Focuses the first search edit that isn't hidden, so ListSearch has to be refreshed for the
// selected column beforehand. If both are hidden or disabled, the focus stays where it is.
void TCardWindow::focusListSearch()
{
    for (TRecherche *s : {rxN, eDenominationFind})
        if (s && !s->isHidden() && s->isEnabled()) {
            FocusAndSelect(s);
            return;
        }
}

void TCardWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    // Set before the work starts, so a later show doesn't repeat it; a second pass would wrap
    // AfterPost around itself and run ScrollTiers twice per save.
    m_shown = true;
    Guarded([this] {
        showList();
        FormShow();
        // The code the save gave shows in the code edit.
        TqoDataSet *T = CardList();
        // Taken after FormShow, so a handler set there is kept too. It runs before ScrollTiers,
        // which can then show the record as that handler leaves it.
        const auto applied = T->AfterPost;
        T->AfterPost = [this, applied](TDataSet *D) {
            if (applied)
                applied(D);
            ScrollTiers();
        };
        TDM::ApplyFormLook(this);
        Navigator->Loaded();
        ScrollTiers();
    });
}

// Brings the window in line with the current record. The tab goes back to the first one when the
// list is empty, and the tab's data is loaded last, after Moved has run for the new record.
void TCardWindow::ScrollTiers()
{
    TqoDataSet *T = CardList();
    if (!T->Active())
        return;
    if (T->IsEmpty())
        LaPage->setCurrentIndex(0);
    m_syncing = true;
    CodeClt->setText(T->FieldByName(CodeField())->AsString());
    m_syncing = false;
    ListSearch->Refresh();
    Moved();
    RefreshData();
}

// Loads the data of the visible tab. For a new card or an empty list, tabs above index 1 are
// refused: index 2 beeps and returns to 0, while index 1 is still loaded.
void TCardWindow::RefreshData()
{
    TqoDataSet *T = CardList();
    if (!T->Active())
        return;
    if ((T->State() == dsInsert || T->IsEmpty()) && LaPage->currentIndex() > 1) {
        QApplication::beep();
        LaPage->setCurrentIndex(0);
        return;
    }
    if (QWidget *page = LaPage->currentWidget())
        OpenTabData(page->objectName());
}

// Answers for the role Tiers alone; for another role the caller gets nullptr and has to allow for
// it.
TDataSet *TCardWindow::WindowDataSet(WindowData Role)
{
    return Role == WindowData::Tiers ? CardList() : nullptr;
}

void TCardWindow::RememberCurrent(WindowData Role, const QVariant &Key)
{
    if (Role == WindowData::Tiers)
        TheTiers = Key.toInt();
}

// Insert, delete and print are carried out here, so Continue is set to false to keep the navigator
// from doing them a second time. Edit and search just switch the page and leave Continue as it
// came.
void TCardWindow::NavigatorExecute(QObject *, int Index, bool &Continue)
{
    TqoDataSet *T = CardList();
    if (Index == dxInsert) {
        Continue = false;
        // The name edit's enabled state serves as the permission: a window that disables it blocks
        // new cards and deletions as well.
        if (!rxClient->isEnabled())
            return;
        showCard();
        // Done before Append: once the card is in insert state, RefreshData would beep at a tab
        // above index 1 and leave it.
        LaPage->setCurrentIndex(0);
        // The cursor leaves the list before the new card starts: the list's search, left
        // afterwards, would take the card for a blank row and drop it.
        if (HandTyped())
            CodeClt->setFocus();
        else
            rxClient->setFocus();
        T->Append();
        m_syncing = true;
        CodeClt->clear();
        m_syncing = false;
    } else if (Index == dxDelete) {
        Continue = false;
        if (!rxClient->isEnabled() || T->IsEmpty() || Undeletable())
            return;
        if (MsgDlg(QString::fromUtf8(m_spec.DeleteQuestion), mtConfirmation, mbYes | mbNo) == 6)
            T->Delete();
    } else if (Index == dxEdit) {
        showCard();
    } else if (Index == dxSearch) {
        showList();
    } else if (Index == dxPrint) {
        Continue = false;
        NavigatorPrint();
    }
}

// Changes the code of a stored record; a new card takes its code from the code edit instead. The
// answer is trimmed and upper-cased, so " ab12 " becomes "AB12", and a blank answer or a cancelled
// dialog changes nothing.
void TCardWindow::RenameBtnClick()
{
    TqoDataSet *T = CardList();
    if (T->IsEmpty() || T->State() == dsInsert)
        throw Exception(
            QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données vide ou en "
                           "mode insertion"));
    QString answer = T->FieldByName(CodeField())->AsString();
    if (!AskText(QString::fromUtf8(m_spec.RenameQuestion), answer))
        return;
    answer = answer.trimmed().toUpper();
    if (answer.isEmpty())
        return;
    QVariant value(answer);
    // Checked before Edit, so that with numeric codes an answer such as "12A" raises while the
    // record is still untouched.
    if (NumericCodes()) {
        bool ok = false;
        value = answer.toInt(&ok);
        if (!ok)
            throw Exception(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(answer));
    }
    T->Edit();
    T->FieldByName(CodeField())->setValue(value);
    T->Post();
}

// Pending grid lines are stored first, then the card itself. A card with nothing pending lets the
// tab close at once.
bool TCardWindow::CanCloseTab()
{
    // A line still being typed in a tab's grid is stored (a refusal keeps the tab open).
    for (TGridRowEditor *lines : findChildren<TGridRowEditor *>())
        lines->PostPending();
    TqoDataSet *T = CardList();
    if (!T->Active() || (T->State() != dsInsert && T->State() != dsEdit))
        return true;
    // Has the linked edits hand over their text first; otherwise a value just typed in the focused
    // edit would be missing from the check below.
    T->UpdateRecord();
    // An incomplete card doesn't hold the tab open: its unsaved changes are dropped, for a new
    // card and for an edited one alike.
    if (RequiredMissing()) {
        T->Cancel();
        return true;
    }
    // A refused post raises: the tab stays open with the typed change and the message.
    T->Post();
    return true;
}

bool TCardWindow::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (o == CodeClt) {
            // Printable characters other than digits are swallowed, so "7" passes and "A" doesn't.
            // Keys such as Backspace carry no printable text and go through.
            if (NumericCodes() && !k->text().isEmpty() && k->text()[0].isPrint() && !k->text()[0].isDigit())
                return true; // digits only
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Enter has two meanings: while a card is being entered or edited it moves on to
                // the name, otherwise it looks for the typed code in the list. Numeric codes are
                // compared as integers, so "0012" finds 12.
                Guarded([this] {
                    TqoDataSet *T = CardList();
                    if (T->State() != dsBrowse) {
                        rxClient->setFocus();
                        return;
                    }
                    const QString code = CodeClt->text().trimmed();
                    T->Locate(CodeField(), NumericCodes() ? QVariant(code.toInt()) : QVariant(code));
                });
                return true;
            }
        }
        if (o == CltGrid && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && Pages) {
            showCard();
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonDblClick && (o == rxN || o == eDenominationFind)) {
        showCard();
    } else if ((o == CltGrid && (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonRelease ||
                                 e->type() == QEvent::KeyRelease)) ||
               (o == CltGrid->viewport() && e->type() == QEvent::MouseButtonRelease)) {
        // The search edit of the column the operator is on takes over from the grid.
        ListSearch->Refresh();
        // The focus moves once the current event has been dealt with, so the grid's own handling
        // can't take it back. A key release counts only while the grid still has the focus, as the
        // key may already have moved it elsewhere. Tying the timer to this window cancels it if
        // the window goes first.
        if (e->type() != QEvent::KeyRelease || CltGrid->hasFocus())
            QTimer::singleShot(0, this, [this] { focusListSearch(); });
    }
    return QWidget::eventFilter(o, e);
}
