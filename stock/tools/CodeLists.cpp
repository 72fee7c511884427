/*
 * Builds the editors of small reference lists from descriptions: the TCodeListF constructor turns
 * a CodeListKind into grid columns, edits, new-row defaults, an index and searches over one data
 * set. The derived windows pass the kind found under their class name, then add their rules by
 * setting the data set's hooks, adding widgets to the panel or overriding the navigator and
 * closing handlers. Their constructor bodies count on the base having created the data set and the
 * edits. Grid, edits and buttons share that data set, so its state (browse, edit or insert)
 * decides what a button may do.
 */
#include "stock/production/FrameSets.h"
#include "stock/tools/CodeLists.h"
#include "stock/tools/CodeListData.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoPanel.h"
#include "components/qoTypes.h"
#include "core/datamodule/DataFrame.h"
#include "documents/lineentry/GridSearches.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "stock/tools/Charges.h"
#include "stock/tools/FamillesProduits.h"
#include "stock/tools/SaisieMin.h"
#include "stock/tools/SaisiePrix.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace
{
using K = CodeListKind;

// Keyed by class name, which is how a window asks for its kind. The strings stay plain char
// pointers until used: captions and titles are read as UTF-8, table and field names as Latin-1, so
// accents belong only in the former. An entry that stops after its defaults has InPlace false and
// no searches.
const QHash<QString, CodeListKind> &kinds()
{
    static const QHash<QString, CodeListKind> k{
        {QStringLiteral("TFActivities"), K{"Activités",
                                           "Activités et secteurs d'activités",
                                           "SECTEURS",
                                           "",
                                           {{"SECTEUR", "Activité ou secteur d'activité", 320}},
                                           {{"SECTEUR", "Activité :", true}},
                                           {{"CODE", 1}},
                                           true}},
        {QStringLiteral("TFamillesTiersF"), K{"Familles de tiers",
                                              "Familles",
                                              "FT",
                                              "LIBELLE",
                                              {{"LIBELLE", "Famille", 320}},
                                              {{"LIBELLE", "Famille :", true}},
                                              {{"CODE", 1}}}},
        {QStringLiteral("TFRegions"), K{"Régions",
                                        "Régions",
                                        "REGIONS",
                                        "REGION",
                                        {{"REGION", "Région", 320}},
                                        {{"REGION", "Région :", true}},
                                        {{"CODE", 1}}}},
        {QStringLiteral("TFMarques"), K{"Marques et modèles",
                                        "Marques",
                                        "MARQUES",
                                        "MARQUE",
                                        {{"MARQUE", "Marque", 320}},
                                        {{"MARQUE", "Marque :", true}},
                                        {{"CODE", 1}}}},
        {QStringLiteral("TDestinationsF"), K{"Affectations",
                                             "Affectations",
                                             "DESTINATION",
                                             "LIBELLE",
                                             {{"LIBELLE", "Affection", 320}},
                                             {{"LIBELLE", "Affection :", true}},
                                             {{"CODE", 1}, {"NATURE", 0}, {"STRUCTURE", 2147483647}}}},
        {QStringLiteral("TKitchenF"), K{"Cuisines",
                                        "Cuisines",
                                        "GC",
                                        "LIBELLE",
                                        {{"LIBELLE", "Libellé", 320}},
                                        {{"LIBELLE", "Libellé :", true}},
                                        {{"NATURE", TKitchenF::Nature}},
                                        false,
                                        {{"rxD", "LIBELLE"}}}},
        {QStringLiteral("TFComptes"),
         K{"Comptes comptables",
           "Comptes comptable",
           "COMPTES",
           "COMPTE",
           {{"COMPTE", "N° de compte", 140}, {"LIBELLE", "Libellé du compte", 320}},
           {{"COMPTE", "N° de compte :", false}, {"LIBELLE", "Libellé du compte :", true}},
           {{"CODE", 1}},
           false,
           {{"rxRef", "COMPTE"}, {"rxD", "LIBELLE"}}}},
        {QStringLiteral("TRessourcesF"),
         K{"Ressources ...",
           "Ressources",
           "RESSOURCES",
           "REF",
           {{"REF", "Réf.", 100}, {"LIBELLE", "Libellé", 260}, {"UNITE", "Valeur (U)", 90}},
           {{"REF", "Réf. :", false}, {"LIBELLE", "Libellé :", true}, {"UNITE", "Valeur (U) :", false}},
           {{"CODE", 1}, {"KIND", 0}},
           false,
           {{"rxRef", "REF"}, {"rxD", "LIBELLE"}}}},
        {QStringLiteral("TPrefixesF"), K{"Préfixes",
                                         "Préfixes",
                                         "PFX",
                                         "LIBELLE",
                                         {{"LIBELLE", "Libellé", 320}},
                                         {{"LIBELLE", "Libellé :", true}},
                                         {{"CX", 1}}}},
    };
    return k;
}

// A text made only of blanks is stored empty (a required field then refuses it).
void blankToEmpty(TDataSet *D, const char *Field)
{
    TField *f = D->FieldByName(QString::fromLatin1(Field));
    // Null is left null, and a text with something visible keeps its outer blanks: "   " becomes
    // empty while " A " stays as it is.
    if (!f->IsNull() && f->AsString().trimmed().isEmpty())
        f->setAsString(QString());
}
} // namespace

// ClassName must be a key of kinds(), since the entry found is dereferenced directly. The hash is
// static, so the constructors can pass the reference on to the base.
const CodeListKind &TCodeListF::Kind(const char *ClassName)
{
    return *kinds().constFind(QString::fromLatin1(ClassName));
}

// The order matters in one place: editInPlace looks the edits up by name, so it has to run after
// the loop that creates them.
TCodeListF::TCodeListF(const CodeListKind &Kind, QWidget *parent)
    : TRefTableF(QString::fromUtf8(Kind.Caption), new TCodeListData(QString::fromLatin1(Kind.Table)),
                 QString::fromLatin1(Kind.Table), false, parent)
{
    Navigator->setCaption(QString::fromUtf8(Kind.NavigatorCaption));
    for (const CodeListKind::Column &c : Kind.Columns)
        addColumn(QString::fromLatin1(c.Field), QString::fromUtf8(c.Title), c.Width);
    for (const CodeListKind::Edit &e : Kind.Edits) {
        QWidget *w = addEdit(QString::fromLatin1(e.Field), QString::fromUtf8(e.Caption));
        // Should several edits carry the flag, the last one wins.
        if (e.Label)
            LabelEdit = w;
    }
    // Copied here and captured by value because the hook outlives this constructor and must not
    // lean on Kind. A new DESTINATION row, for instance, starts with CODE 1, NATURE 0 and
    // STRUCTURE 2147483647. A derived class that assigns OnNewRecord again replaces these
    // defaults.
    const QList<std::pair<const char *, int>> defaults = Kind.Defaults;
    X->OnNewRecord = [defaults](TDataSet *D) {
        for (const auto &[field, value] : defaults)
            D->FieldByName(QString::fromLatin1(field))->setAsInteger(value);
    };
    // "No index" is an empty string, not a null pointer, so the first character is tested. The
    // index bears the name of the field it sorts on and ignores case.
    if (*Kind.Index)
        X->AddIndex(QString::fromLatin1(Kind.Index), QString::fromLatin1(Kind.Index), ixCaseInsensitive);
    if (*Kind.Index)
        X->setIndexName(QString::fromLatin1(Kind.Index));
    if (Kind.InPlace)
        editInPlace(Kind);
    if (!Kind.Searches.isEmpty()) {
        Searches = new TGridSearches(Grid, X);
        for (const auto &[name, field] : Kind.Searches)
            Searches->Add(QString::fromLatin1(name), QString::fromLatin1(field));
    }
}

// Lays the edits the constructor has just made over the grid's cells and lists them in m_inPlace,
// which is how eventFilter tells them from other watched widgets.
void TCodeListF::editInPlace(const CodeListKind &Kind)
{
    auto *overlay = new TLineEntryOverlay(Grid);
    for (const CodeListKind::Edit &e : Kind.Edits) {
        // Relies on the edits' object names, "e" followed by the field: SECTEUR is looked up as
        // eSECTEUR. A field without such a widget is passed over.
        auto *edit = EditPanel->findChild<QWidget *>(QStringLiteral("e") + QString::fromLatin1(e.Field));
        if (!edit)
            continue;
        overlay->AddEditor(edit, QString::fromLatin1(e.Field));
        edit->installEventFilter(this);
        m_inPlace << edit;
    }
    // Hidden last, once the edits have been found in the band and handed to the overlay.
    EditPanel->hide();
}

bool TCodeListF::eventFilter(QObject *Watched, QEvent *Event)
{
    // In place, Enter writes the row; Up and Down write it and move, as in a spreadsheet.
    if (Event->type() == QEvent::KeyPress && m_inPlace.contains(static_cast<QWidget *>(Watched))) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
            // Post and move share one guarded call, so a post that throws also skips Prior or Next
            // and the cursor stays on the refused row. With no pending change the arrows simply
            // move.
            Guarded([this, key] {
                if (X->State() == dsEdit || X->State() == dsInsert)
                    X->Post();
                if (key == Qt::Key_Up)
                    X->Prior();
                else if (key == Qt::Key_Down)
                    X->Next();
            });
            // The key is used up here; otherwise the edit would act on it as well.
            return true;
        }
    }
    return TRefTableF::eventFilter(Watched, Event);
}

void TCodeListF::FormShow()
{
    TRefTableF::FormShow();
    // The list comes up on its last row in the current order, not on its first.
    X->Last();
}

bool TCodeListF::RenameCode(const QString &Field, const QString &Question)
{
    // A row still being inserted is turned away: its code can be typed directly and it has no
    // stored code to replace.
    if (X->IsEmpty() || X->State() == dsInsert)
        return false;
    QString value = X->FieldByName(Field)->AsString();
    if (!AskText(Question, value))
        return false;
    // The answer " ab12 " is stored as "AB12"; one made of blanks changes nothing and returns
    // false.
    value = value.trimmed().toUpper();
    if (value.isEmpty())
        return false;
    // Post writes the whole row, so changes already pending on it go out with the new code. If
    // Post throws, the caller never gets true.
    X->Edit();
    X->FieldByName(Field)->setAsString(value);
    X->Post();
    return true;
}

// ---- Kitchens -----------------------------------------------------------------------------

TKitchenF::TKitchenF(QWidget *parent) : TCodeListF(Kind("TKitchenF"), parent)
{
    setObjectName(QStringLiteral("KitchenF"));
    // The till reads and prints to kitchens on the second connection: the list lives there too,
    // so a kitchen posted here is committed on its own, whatever the main connection holds open.
    Q->setConnectionName(TDM::I3CName);
    // Fills the :NATURE of the GC query. The kind's defaults give new rows the same value, so a
    // kitchen added here still belongs to the list when it is read again.
    Q->ParamByName(QStringLiteral("NATURE"))->setAsInteger(Nature);
    // Only a null CODE draws a number, so posting a change to an existing kitchen keeps its code
    // and uses up nothing from the counter. Without DM the code stays null.
    X->BeforePost = [](TDataSet *D) {
        // The folder's counter: kitchens keep their codes when the till prints to them.
        if (D->FieldByName(QStringLiteral("CODE"))->IsNull() && DM)
            D->FieldByName(QStringLiteral("CODE"))->setAsInteger(DM->NextSequence(4));
    };
}

void TKitchenF::FormShow()
{
    TCodeListF::FormShow();
    if (DM)
        DM->AttachCodeListHandlers(X);
}

// ---- Brands, destinations -------------------------------------------------------------------

TFMarques::TFMarques(QWidget *parent) : TCodeListF(Kind("TFMarques"), parent)
{
    setObjectName(QStringLiteral("FMarques"));
    // Unlike the hook of TDestinationsF, this one throws nothing itself: the emptied brand is left
    // to the field's own rules.
    X->BeforePost = [](TDataSet *D) { blankToEmpty(D, "MARQUE"); };
}

TDestinationsF::TDestinationsF(QWidget *parent) : TCodeListF(Kind("TDestinationsF"), parent)
{
    setObjectName(QStringLiteral("DestinationsF"));
    // The structure an assignment belongs to, picked by its code or its name; entering either
    // picker sorts the shared structures on its column.
    if (DM && DM->Structures) {
        TDataSet *structures = DM->Structures;
        // The structures belong to DM and are shared; only this data source is the window's own
        // and goes away with it.
        auto *list = new TDataSource(this);
        list->setDataSet(structures);
        // Both pickers write the CODE of the chosen structure into the same STRUCTURE field and
        // differ only in the column they show and sort on, so they are two views of one value.
        for (const auto &[name, field, caption] :
             {std::tuple{"ePrincipal", "PRINCIPAL", "Structure (code) :"},
              std::tuple{"eStructure", "RSOUNOM", "Structure :"}}) {
            const QString f = QString::fromLatin1(field);
            // The shared structures can outlast this window, so the index may be left from an
            // earlier opening. Names are compared without case and the index is added only when
            // none matches.
            bool indexed = false;
            for (const TIndexDef &i : structures->IndexDefs())
                indexed = indexed || i.Name.compare(f, Qt::CaseInsensitive) == 0;
            if (!indexed)
                structures->AddIndex(f, f, ixCaseInsensitive);
            auto *e = new TqoDBLookupEdit(EditPanel);
            e->setObjectName(QString::fromLatin1(name));
            e->setShowTitle(true);
            e->setTitleCaption(QString::fromUtf8(caption));
            e->setTitleWidth(110);
            e->setDataSource(dsX);
            e->setDataField(QStringLiteral("STRUCTURE"));
            e->setLookupSource(list);
            e->setLookupField(QStringLiteral("CODE"));
            e->setLookupDisplay(f);
            e->setIndexName(f);
            e->setDisplayEmpty(QStringLiteral("(Aucune)"));
            // The same value the kind gives a new row, so a row whose structure was never picked
            // shows "(Aucune)".
            e->setEmptyValue(QStringLiteral("2147483647"));
            e->LookupColumns().Add()->setFieldName(QStringLiteral("PRINCIPAL"));
            e->LookupColumns().Add()->setFieldName(QStringLiteral("RSOUNOM"));
            // Lets eventFilter see the picker take the focus, which is when the shared index has
            // to change.
            e->installEventFilter(this);
            addPanelWidget(e);
        }
    }
    // Blanks are emptied first so that one isEmpty test also catches a label such as "   ".
    // Throwing from this hook stops the post.
    X->BeforePost = [](TDataSet *D) {
        blankToEmpty(D, "LIBELLE");
        if (D->FieldByName(QStringLiteral("LIBELLE"))->AsString().isEmpty())
            throw Exception(QStringLiteral("Le champ « Affection » doit avoir une valeur."));
    };
}

bool TDestinationsF::eventFilter(QObject *Watched, QEvent *Event)
{
    // The two pickers search one data set that has a single current index. Without this switch,
    // the picker entered second would search in the order of the first.
    if (Event->type() == QEvent::FocusIn && DM && DM->Structures)
        if (auto *e = qobject_cast<TqoDBLookupEdit *>(Watched))
            Guarded([e] { DM->Structures->setIndexName(e->LookupDisplay()); });
    // Passed on in every case, so the picker still receives its focus event.
    return TCodeListF::eventFilter(Watched, Event);
}

// ---- Accounts -------------------------------------------------------------------------------

TDataSet *TFComptes::WindowDataSet(WindowData Role)
{
    // Only the accounts role has a data set here; the caller gets null for the others and must
    // allow for it.
    return Role == WindowData::Comptes ? X : nullptr;
}

TFComptes::TFComptes(QWidget *parent) : TCodeListF(Kind("TFComptes"), parent)
{
    setObjectName(QStringLiteral("FComptes"));
    RenameButton = new QPushButton(QStringLiteral("Renommer"), this);
    RenameButton->setObjectName(QStringLiteral("RenameButton"));
    addPanelWidget(RenameButton);
    connect(RenameButton, &QPushButton::clicked, this, GuardSlot([this] { Rename(); }));
    // A null field means the row as a whole changed, as on a move to another account. Typing in
    // one field cannot change whether the number is open, so those calls are skipped.
    dsX->OnDataChange = [this](TDataSource *, TField *F) {
        if (!F)
            syncNumberEdit();
    };
}

// An empty list leaves the edit enabled too, there being no stored number to protect. Runs on row
// changes and again right after Append.
void TFComptes::syncNumberEdit()
{
    // The number is typed only on a new account; afterwards it changes only by renaming.
    if (auto *e = findChild<TqoDBEdit *>(QStringLiteral("eCOMPTE")))
        e->setEnabled(X->IsEmpty() || X->State() == dsInsert);
}

bool TFComptes::Rename()
{
    return RenameCode(QStringLiteral("COMPTE"),
                      QStringLiteral("Veuillez introduire un nouveau numéro de compte"));
}

void TFComptes::NavigatorExecute(QObject *Sender, int Index, bool &Continue)
{
    if (Index == dxInsert) {
        // The insert is done here in full; Continue set to false keeps the navigator from doing
        // its own as well.
        Continue = false;
        X->Append();
        // Has to come before setFocus, because a disabled widget does not take the focus.
        syncNumberEdit();
        if (auto *e = findChild<TqoDBEdit *>(QStringLiteral("eCOMPTE")))
            e->setFocus();
        return;
    }
    if (Index == dxDelete) {
        // Takes over the default deletion so that this question is the one asked. On an empty list
        // nothing is asked, and any answer but Yes keeps the account.
        Continue = false;
        if (!X->IsEmpty() && MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce compte ?"),
                                    mtConfirmation, mbYes | mbNo) == mrYes)
            X->Delete();
        return;
    }
    TCodeListF::NavigatorExecute(Sender, Index, Continue);
}

// ---- Resources ------------------------------------------------------------------------------

TRessourcesF::TRessourcesF(QWidget *parent) : TCodeListF(Kind("TRessourcesF"), parent)
{
    setObjectName(QStringLiteral("RessourcesF"));
    // Adds an order by LIBELLE without selecting it: the list stays on REF, the index its kind
    // names.
    X->AddIndex(QStringLiteral("LIBELLE"), QStringLiteral("LIBELLE"), ixCaseInsensitive);
    eType = new QComboBox(this);
    eType->setObjectName(QStringLiteral("eType"));
    // The position is the stored value: KIND 0 is Machine, 1 Outil, 2 Homme, 3 Charges. Reordering
    // these would change what existing rows mean, and a fifth item would also need the range test
    // in OnDataChange widened.
    eType->addItems({QStringLiteral("Machine"), QStringLiteral("Outil"), QStringLiteral("Homme"),
                     QStringLiteral("Charges")});
    addPanelWidget(eType);
    RenameButton = new QPushButton(QStringLiteral("Renommer"), this);
    RenameButton->setObjectName(QStringLiteral("RenameButton"));
    addPanelWidget(RenameButton);
    connect(RenameButton, &QPushButton::clicked, this, GuardSlot([this] { Rename(); }));
    // The activated signal comes from the user's choice only, not from setCurrentIndex. Following
    // the current row in OnDataChange therefore never puts that row into edit.
    connect(eType, &QComboBox::activated, this, GuardSlot([this](int i) {
                if (X->State() == dsBrowse && !X->IsEmpty())
                    X->Edit();
                // On an empty list being browsed, Edit was not called and the state is still
                // dsBrowse, so the choice is not written anywhere.
                if (X->State() != dsBrowse)
                    X->FieldByName(QStringLiteral("KIND"))->setAsInteger(i);
            }));
    dsX->OnDataChange = [this](TDataSource *, TField *F) {
        if (F)
            return;
        // With a closed or empty list there is no row to read, and the box falls back to 0.
        const int kind =
            X->Active() && !X->IsEmpty() ? X->FieldByName(QStringLiteral("KIND"))->AsInteger() : 0;
        // A KIND outside 0 to 3 is shown as the first item but not rewritten: a row holding 7
        // displays Machine and keeps its 7.
        eType->setCurrentIndex(kind >= 0 && kind < 4 ? kind : 0);
        // A code typed over an existing resource does not change it: only renaming does.
        if (auto *e = findChild<TqoDBEdit *>(QStringLiteral("eREF")))
            e->setEnabled(X->IsEmpty() || X->State() == dsInsert);
    };
}

void TRessourcesF::FormShow()
{
    TCodeListF::FormShow();
    // LeavePending tests these same three fields; a field made required here belongs in its list
    // too.
    for (const char *f : {"REF", "LIBELLE", "UNITE"})
        X->FieldByName(QString::fromLatin1(f))->setRequired(true);
}

bool TRessourcesF::Rename()
{
    return RenameCode(QStringLiteral("REF"),
                      QStringLiteral("Veuillez introduire un nouveau code pour cette ressource"));
}

void TRessourcesF::NavigatorExecute(QObject *Sender, int Index, bool &Continue)
{
    if (Index == dxDelete) {
        Continue = false;
        // The list's query already leaves out the row with CODE 2147483647; this test keeps it
        // from being deleted even if it is the current one.
        if (X->IsEmpty() || X->FieldByName(QStringLiteral("CODE"))->AsInteger() == 2147483647)
            return;
        if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ressource ?"), mtConfirmation,
                   mbYes | mbNo) == mrYes)
            X->Delete();
        return;
    }
    if (Index == dxInsert) {
        TCodeListF::NavigatorExecute(Sender, Index, Continue);
        // Queued so that enabling and focus come after the navigator has finished with the insert,
        // whatever that does to the edit. Passing the edit as context drops the call if it is
        // destroyed first.
        if (auto *e = findChild<TqoDBEdit *>(QStringLiteral("eREF")))
            QMetaObject::invokeMethod(
                e, [e] { e->setEnabled(true), e->setFocus(); }, Qt::QueuedConnection);
        return;
    }
    TCodeListF::NavigatorExecute(Sender, Index, Continue);
}

void TRessourcesF::LeavePending()
{
    if (X->State() != dsEdit && X->State() != dsInsert)
        return;
    // One missing value is enough: a row with REF and LIBELLE filled but UNITE null is cancelled
    // here, before any post is tried.
    for (const char *f : {"REF", "LIBELLE", "UNITE"})
        if (X->FieldByName(QString::fromLatin1(f))->IsNull() ||
            X->FieldByName(QString::fromLatin1(f))->AsString().trimmed().isEmpty()) {
            X->Cancel();
            return;
        }
    StockFrames::postOrDrop(X);
}

void TRessourcesF::closeEvent(QCloseEvent *Event)
{
    // The refusal is shown, then the row dropped: nothing typed is lost without a word.
    Guarded([this] { LeavePending(); });
    // The base sees the event only after the pending row has been dealt with.
    TCodeListF::closeEvent(Event);
}

// ---- Prefixes ---------------------------------------------------------------------------------

TPrefixesF::TPrefixesF(QWidget *parent) : TCodeListF(Kind("TPrefixesF"), parent)
{
    setObjectName(QStringLiteral("PrefixesF"));
    // dxDelete is not among the buttons, so the navigator offers no deletion of a prefix.
    Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxPost, dxCancel});
    // One widget holds both buttons so that they take a single place in the panel, side by side.
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    LoadButton = new QPushButton(QStringLiteral("Charger le logo"), row);
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    ClearButton = new QPushButton(QStringLiteral("Effacer le logo"), row);
    ClearButton->setObjectName(QStringLiteral("ClearButton"));
    h->addWidget(LoadButton);
    h->addWidget(ClearButton);
    addPanelWidget(row);
    connect(LoadButton, &QPushButton::clicked, this, GuardSlot([this] {
                const QString file =
                    QFileDialog::getOpenFileName(this, QStringLiteral("Charger le logo"), QString(),
                                                 QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif)"));
                // Cancelling the dialog gives an empty name, and the logo stays as it was.
                if (!file.isEmpty())
                    LoadLogo(file);
            }));
    connect(ClearButton, &QPushButton::clicked, this, GuardSlot([this] { ClearLogo(); }));
}

void TPrefixesF::LoadLogo(const QString &FileName)
{
    QFile f(FileName);
    // The file is opened and read before the row is touched, so an unreadable one throws without
    // putting the row into edit.
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Le fichier « %1 » ne peut pas être lu.").arg(FileName));
    const QByteArray bytes = f.readAll();
    // A row already in edit or insert takes the logo along with its other changes. Nothing is
    // posted here: the logo is saved by the row's next Post and lost on Cancel.
    if (X->State() == dsBrowse)
        X->Edit();
    X->FieldByName(QStringLiteral("LOGO"))->setValue(bytes);
}

void TPrefixesF::ClearLogo()
{
    // With no rows and no insert under way there is nothing to clear or to edit. A first row still
    // being inserted passes, since its state is not dsBrowse.
    if (X->IsEmpty() && X->State() == dsBrowse)
        return;
    if (X->State() == dsBrowse)
        X->Edit();
    // Sets the field to null instead of storing zero bytes; as in LoadLogo, the change waits for
    // the row's next Post.
    X->FieldByName(QStringLiteral("LOGO"))->Clear();
}
