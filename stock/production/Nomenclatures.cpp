/*
 * Edits the recipes of a product: a recipe list on the left, and tabs with the components and the
 * resources of the recipe it stands on. Data holds the datasets and stores the lines, while the
 * widgets collect what is typed and pass it on. A move in the list reaches navFormulesScroll
 * through a data link and reloads the lines; a typed line goes from its entry row to ConfirmQX or
 * ConfirmRessource. Initialiser must hand over the product dataset before OpenFormulas, because
 * navFormulesScroll does nothing without it.
 */
#include "stock/production/Nomenclatures.h"
#include "core/session/OptionNames.h"
#include "stock/documents/HiddenCosts.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/QueriesXI.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/dialogs/TwoDates.h"
#include "core/dialogs/qoMessages.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/editor/LineOperations.h"
#include "documents/editor/LineQuestions.h"
#include "documents/lineentry/LineEntryRow.h"
#include "documents/lineentry/RowDropDown.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "stock/production/DataNomenclature.h"
#include "stock/production/ProductionWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace
{

// The code found in PRODUIT or RESSOURCE on an entry line, the row where a new line is typed, as
// opposed to a stored component or resource.
constexpr int None = TNomenclatureData::None;

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setMinimumHeight(24);
    return b;
}

TFieldColumn *column(TProGrid *g, const char *field, const QString &title, int width)
{
    TFieldColumn *c = g->AddColumn();
    c->setFieldName(QString::fromLatin1(field));
    c->Title()->setCaption(title);
    c->setWidth(width);
    return c;
}

// A page of lines: a read-only grid over the lines, its columns (field, title, width).
TProGrid *linesPage(QTabWidget *Pages, const char *Name, TDataSource *Lines, const QString &Tab,
                    std::initializer_list<std::tuple<const char *, QString, int>> Columns)
{
    auto *page = new QWidget(Pages);
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    auto *g = new TProGrid(page);
    g->setObjectName(QString::fromLatin1(Name));
    g->setDataSource(Lines);
    // Nothing is typed in the grid itself: values are entered in the controls of the row laid over
    // it, so that they pass through the Confirm handlers.
    g->setReadOnly(true);
    for (const auto &[field, title, width] : Columns)
        column(g, field, title, width);
    l->addWidget(g);
    Pages->addTab(page, Tab);
    return g;
}

// A link following Source's moves, named Name, running Scroll (its refusals shown) on each.
TqoDataLink *scrollLink(QObject *Owner, const char *Name, TDataSource *Source, std::function<void()> Scroll)
{
    auto *l = new TqoDataLink(Owner);
    l->setObjectName(QString::fromLatin1(Name));
    l->setDataSource(Source);
    // The link outlives this call, so the handler takes Scroll over instead of referring to the
    // parameter.
    l->OnScroll = [Scroll = std::move(Scroll)](QObject *) { Guarded(Scroll); };
    return l;
}

// A quantity that is no number: refused, the edit selected for another.
[[noreturn]] void refuseQuantity(QLineEdit *Edit)
{
    QApplication::beep();
    FocusAndSelect(Edit);
    // Thrown last, once the edit has the focus. The exception also leaves the calling Confirm
    // handler before anything is sent to Data.
    throw Exception(QStringLiteral("Quantité invalide"));
}

int intValue(TDataSet *d, const char *field)
{
    return d->FieldByName(QString::fromLatin1(field))->AsInteger();
}

} // namespace

TFNomenclatures::TFNomenclatures(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FNomenclatures"));
    setWindowFlags(Qt::FramelessWindowHint);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    // The build order matters: the band creates ValeurPC, which Data receives just below, and the
    // list and both tabs bind to Data's sources, so Data must exist before them.
    root->addWidget(buildCostBand());
    Data = new TNomenclatureData(this);
    Data->PCValue = ValeurPC;

    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);
    body->addLayout(buildRecipeList());
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setTabPosition(QTabWidget::South);
    body->addWidget(Pages, 1);
    buildComponents();
    buildResources();
    wireActions();

    TDM::ApplyFormLook(this);
    Data->PrepareData();
    // The posting handlers are wired only when DM exists. Formule's OnPostError is cleared after
    // the wiring, so that the wiring cannot put a handler back.
    if (DM) {
        Data->WirePostingHandlers();
        // A clash of line numbers is repaired on the server's refusal only.
        Data->Formule->OnPostError = nullptr;
    }
    // Applying a recipe to past production is a production right.
    qoApplyFormula->setEnabled(HasRight(Rights::Production));
    // Comes after the grids and the band are built, since it works on them. The PMP column and the
    // band are named together here; another control showing a cost has to be added to this call.
    HideCosts(this, {QStringLiteral("PMP")}, {TopBand});
}

QWidget *TFNomenclatures::buildCostBand()
{
    TopBand = new QWidget(this);
    TopBand->setObjectName(QStringLiteral("TopBand"));
    auto *top = new QHBoxLayout(TopBand);
    top->setContentsMargins(8, 2, 8, 2);
    top->addWidget(new QLabel(QStringLiteral("Prix de revient "), TopBand));
    ValeurPC = new QLabel(TopBand);
    ValeurPC->setObjectName(QStringLiteral("ValeurPC"));
    QFont bold = ValeurPC->font();
    bold.setBold(true);
    ValeurPC->setFont(bold);
    top->addWidget(ValeurPC);
    top->addStretch(1);
    return TopBand;
}

QBoxLayout *TFNomenclatures::buildRecipeList()
{
    auto *left = new QVBoxLayout;
    // Not set read-only, unlike the grids of linesPage: InsertFormula appends a row and puts the
    // focus here for its description.
    GF = new TProGrid(this);
    GF->setObjectName(QStringLiteral("GF"));
    GF->setDataSource(Data->dsFormules);
    column(GF, "DESCRIPTION", QStringLiteral("Formule"), 180);
    GF->setFixedWidth(210);
    left->addWidget(GF, 1);
    auto *buttons = new QHBoxLayout;
    qoButton4 = toolButton(this, "qoButton4", QStringLiteral("◀"), QStringLiteral("Formule précédente"));
    qoButton2 = toolButton(this, "qoButton2", QStringLiteral("▶"), QStringLiteral("Formule suivante"));
    qoButton1 =
        toolButton(this, "qoButton1", QStringLiteral("+"), QStringLiteral("Insérer une nouvelle formule"));
    qoButton3 = toolButton(this, "qoButton3", QStringLiteral("−"), QStringLiteral("Supprimer cette formule"));
    qoButton5 = toolButton(this, "qoButton5", QStringLiteral("✓"),
                           QStringLiteral("Valide la création de cette formule"));
    qoDuplicate =
        toolButton(this, "qoDuplicate", QStringLiteral("⧉"), QStringLiteral("Dupliquer la formule"));
    qoApplyFormula = toolButton(this, "qoApplyFormula", QStringLiteral("Appliquer"), QString());
    for (QToolButton *b :
         {qoButton4, qoButton2, qoButton1, qoButton3, qoButton5, qoDuplicate, qoApplyFormula})
        buttons->addWidget(b);
    left->addLayout(buttons);
    return left;
}

void TFNomenclatures::buildComponents()
{
    // The field names are also keys: the SetEnds calls look up "D" and "Groupage" by name, and
    // focusColumnControl picks its control by them. Renaming a column here means changing those
    // places too.
    FormuleGrid = linesPage(Pages, "FormuleGrid", Data->dsFormule, QStringLiteral("Composition"),
                            {{"Groupage", QStringLiteral("Cumul"), 50},
                             {"REF", QStringLiteral("Réf."), 90},
                             {"D", QStringLiteral("Désignation"), 260},
                             {"QTE", QStringLiteral("Quantité"), 80},
                             {"DIVIDER", QStringLiteral("Diviseur"), 60},
                             {"NUMERO", QStringLiteral("N° de lot"), 90},
                             {"PMP", QStringLiteral("PMP"), 80}});
    ComponentRow = new TLineEntryRow(FormuleGrid, Data->Produits, QStringLiteral("eREF"),
                                     QStringLiteral("eD"), QStringLiteral("QTE"), QStringLiteral("D"), this);
    ComponentRow->SetListColumns({{"REF", "Réf.", 90}, {"D", "Désignation", 220}});
    ComponentRow->DropDown->setObjectName(QStringLiteral("VueComposants"));
    eGROUPE = production::cumulChoice(FormuleGrid, "eGROUPE");
    // "Cumul" edits the row it stands on, real lines included.
    ComponentRow->AddLeadingChoice(eGROUPE, QStringLiteral("Groupage"), true);
    Divider = ComponentRow->AddMiddleEdit(QStringLiteral("Divider"), QStringLiteral("DIVIDER"));
    // Shortcuts to controls the entry row created and owns; the rest of the class uses them, so
    // they are set before any handler can run.
    eREF = ComponentRow->Ref;
    eD = ComponentRow->D;
    QteEdit = ComponentRow->QteEdit;
    Minus = ComponentRow->Minus;
    // The component products are read when the entry line is first used (not while the product
    // card opens), and again each time, for the products created since.
    ComponentRow->OnSearchFocus = [this](QLineEdit *) {
        TDataG::RefreshWithFilter(Data->Produits, QString());
    };
    ComponentRow->ProductRequired = true;
    ComponentRow->IsNewRow = [this] { return onComponentEntryLine(); };
    ComponentRow->Confirm = [this](const ProductEntry &E) { return ConfirmQX(E); };
    // A cleared row offers a divider of 1 instead of a blank edit.
    ComponentRow->OnClear = [this] { Divider->setText(QStringLiteral("1")); };
    ComponentRow->OnSync = [this] { showCumul(); };
    // The quantity and the divider hand over to the grid at the row's ends: its designation
    // (the search on the entry line) before the quantity, its "Cumul" after the divider.
    using End = TLineEntryRow::HandOver;
    ComponentRow->SetEnds(QteEdit, End{.Column = FormuleGrid->ColumnIndex(QStringLiteral("D"))},
                          End{.Edit = Divider, .Select = false});
    ComponentRow->SetEnds(Divider, End{.Edit = QteEdit, .Select = false},
                          End{.Column = FormuleGrid->ColumnIndex(QStringLiteral("Groupage"))});
    // When the row hands the focus over to a grid column, the control lying on that column gets
    // it, by the same route as a click on the cell.
    ComponentRow->OnGridColumn = [this](int Column) { focusColumnControl(Column); };
    ComponentRow->KeepTyped();
    production::followLines(ComponentRow);
    // The clicked cell's control takes the focus once the row has been laid over the clicked line.
    FormuleGrid->OnClick = [this](QObject *) {
        QTimer::singleShot(0, this,
                           [this] { Guarded([this] { focusColumnControl(FormuleGrid->SelectedIndex()); }); });
    };
    new TLineOperations(&Data->ComponentLines, TLineOperations::Delete, {.Minus = Minus}, this);
}

void TFNomenclatures::buildResources()
{
    RessourcesG = linesPage(Pages, "RessourcesG", Data->dsRessources, QStringLiteral("Ressources"),
                            {{"REF", QStringLiteral("Réf."), 90},
                             {"LIBELLE", QStringLiteral("Ressource"), 260},
                             {"QTE", QStringLiteral("Quantité"), 80},
                             {"UNITE", QStringLiteral("valeur(U)"), 80}});
    // Wired like the component row, but without "Cumul", divider or typed-line questions, so a
    // resource is described by its code and quantity alone.
    ResourceRow = production::resourceEntryRow(RessourcesG, this);
    REF_RESSOURCE = ResourceRow->Ref;
    LIBELLE_RESSOURCE = ResourceRow->D;
    QTE_RESSOURCE = ResourceRow->QteEdit;
    MinusRessource = ResourceRow->Minus;
    ResourceRow->IsNewRow = [this] { return onResourceEntryLine(); };
    ResourceRow->Confirm = [this](const ProductEntry &E) { return ConfirmRessource(E); };
    ResourceRow->KeepTyped();
    new TLineOperations(&Data->ResourceLines, TLineOperations::Delete, {.Minus = MinusRessource}, this);
}

void TFNomenclatures::wireActions()
{
    // This link is what makes the tabs follow the list: the previous and next buttons only move
    // Formules, and the lines are reloaded from here.
    navFormules = scrollLink(this, "navFormules", Data->dsFormules, [this] { navFormulesScroll(); });
    connect(qoButton4, &QToolButton::clicked, this, [this] { Guarded([this] { PriorFormula(); }); });
    connect(qoButton2, &QToolButton::clicked, this, [this] { Guarded([this] { NextFormula(); }); });
    connect(qoButton1, &QToolButton::clicked, this, [this] { Guarded([this] { InsertFormula(); }); });
    connect(qoButton3, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteFormula(); }); });
    connect(qoButton5, &QToolButton::clicked, this, [this] { Guarded([this] { ValidateFormula(); }); });
    // Guarded matters here: DuplicateFormula throws its failure message and relies on the guard to
    // show it.
    connect(qoDuplicate, &QToolButton::clicked, this, [this] { Guarded([this] { DuplicateFormula(); }); });
    connect(qoApplyFormula, &QToolButton::clicked, this, [this] { Guarded([this] { ApplyFormula(); }); });
}

TFNomenclatures::~TFNomenclatures() = default;

void TFNomenclatures::Initialiser(TDataSet *DataSet)
{
    Data->BD = DataSet;
    TClientDataSet *n = Data->Natures;
    if (!n->Active())
        n->CreateDataSet();
    // Emptied before the two rows are added, so that a second call does not list "Non" and "Oui"
    // twice.
    n->EmptyDataSet();
    n->AppendRecord({0, QStringLiteral("Non")});
    n->AppendRecord({1, QStringLiteral("Oui")});
    // Forgets the pair last loaded, so that navFormulesScroll reloads the lines for the new
    // dataset even if Formule is still open from the previous one.
    PC = 0;
    NUM = 0;
    show();
}

void TFNomenclatures::OpenFormulas(int)
{
    // The card's product list stands on the product: the frame reads it from there.
    Data->OpenFormules();
    // Called directly so that the lines are loaded even if the opening triggers no scroll. If it
    // did, this second call finds the same product and recipe and returns.
    navFormulesScroll();
}

// True also when the focus is in a child of Control, such as the inner edit of a composite widget.
// A null Control, or no focus in the application, gives false.
bool TFNomenclatures::IsFocused(QWidget *Control)
{
    QWidget *f = QApplication::focusWidget();
    return Control && f && (f == Control || Control->isAncestorOf(f));
}

bool TFNomenclatures::onComponentEntryLine() const
{
    // A closed set is not an entry line, while an open set without rows is, so the first component
    // of a recipe can be typed.
    TDataSet *f = Data->Formule;
    return f->Active() && (f->IsEmpty() || intValue(f, "PRODUIT") == None);
}

bool TFNomenclatures::onResourceEntryLine() const
{
    TDataSet *r = Data->Ressources;
    return r->Active() && (r->IsEmpty() || intValue(r, "RESSOURCE") == None);
}

void TFNomenclatures::navFormulesScroll()
{
    if (!Data->BD || !Data->Formules->Active())
        return;
    const int product = intValue(Data->BD, "CODE");
    const int num = Data->Formules->IsEmpty() ? 0 : intValue(Data->Formules, "NUM");
    // Several scroll events can arrive for one row. With PC 12 and NUM 2 loaded, another event for
    // 12 and 2 stops here, while a move to NUM 3 reloads. A product without recipes counts as NUM
    // 0, and a closed Formule is opened even when the pair is unchanged.
    if (product == PC && num == NUM && Data->Formule->Active())
        return;
    PC = product;
    NUM = num;
    Data->OpenFormule();
}

void TFNomenclatures::showCumul()
{
    TDataSet *f = Data->Formule;
    // While a row is being inserted or edited the choice is left alone, so a value just picked is
    // not overwritten.
    if (!f->Active() || f->State() != dsBrowse)
        return;
    const QVariant row =
        f->IsEmpty() ? QVariant(None)
                     : QVariant(QVariantList{intValue(f, "PRODUIT"), intValue(f, "LOT"), intValue(f, "NL")});
    // Syncs repeated on the same row stop here; otherwise each would put the stored value back
    // over a choice the user has made but not confirmed.
    if (row == m_cumulRow)
        return;
    m_cumulRow = row;
    eGROUPE->setCurrentIndex(!f->IsEmpty() && intValue(f, "GROUPE") != 0 ? 1 : 0);
}

void TFNomenclatures::focusColumnControl(int Column)
{
    if (Column < 0 || Column >= FormuleGrid->Columns().Count())
        return;
    // Upper case because the names are compared in capitals, while the column itself is declared
    // as "Groupage".
    const QString field = FormuleGrid->Columns()[Column]->FieldName().toUpper();
    QWidget *target = field == QLatin1String("GROUPAGE")  ? static_cast<QWidget *>(eGROUPE)
                      : field == QLatin1String("REF")     ? static_cast<QWidget *>(eREF)
                      : field == QLatin1String("D")       ? static_cast<QWidget *>(eD)
                      : field == QLatin1String("QTE")     ? static_cast<QWidget *>(QteEdit)
                      : field == QLatin1String("DIVIDER") ? static_cast<QWidget *>(Divider)
                                                          : nullptr;
    // Columns without a control, such as NUMERO and PMP, give a null target and leave the focus
    // where it is, as does a control that is currently hidden.
    if (target && target->isVisible())
        FocusAndSelect(target);
}

bool TFNomenclatures::ConfirmQX(const ProductEntry &E)
{
    if (!E.QuantityValid)
        refuseQuantity(QteEdit);
    TNomenclatureData::ComponentEntry e;
    e.EntryLine = E.NewRow;
    e.Produit = E.Produit;
    e.Groupe = eGROUPE->currentIndex() == 1 ? 1 : 0;
    e.Quantity = E.Quantity;
    // Divider is the only middle edit added to the component row, hence index 0. Another one added
    // before it would shift this index.
    e.Divider = int(E.Middle.value(0));
    // The entry is captured by reference and takes the answers given to each call, so it can be
    // submitted again with new answers without reading the controls anew. Only the quantity has an
    // edit to point to; other fields return null.
    const TLineOutcome r = RunTypedLine(
        [&](const TLineAnswers &Answers) {
            e.Answers = Answers;
            return Data->ConfirmComponent(e);
        },
        this,
        [this](TLineField Field) -> QWidget * { return Field == TLineField::Quantity ? QteEdit : nullptr; });
    if (!r.stored())
        return false;
    // The row the lines stand on next shows its own "Cumul".
    m_cumulRow.clear();
    return true;
}

bool TFNomenclatures::ConfirmRessource(const ProductEntry &E)
{
    if (!E.QuantityValid)
        refuseQuantity(QTE_RESSOURCE);
    TNomenclatureData::ResourceEntry e;
    e.EntryLine = E.NewRow;
    // The entry row reports whatever its search found in Produit; on this tab that is a resource
    // code.
    e.Ressource = E.Produit;
    e.Quantity = E.Quantity;
    return Data->ConfirmResource(e).stored();
}

void TFNomenclatures::DeleteFormula()
{
    if (!Data->Formules->Active() || Data->Formules->IsEmpty())
        return;
    // Only 6, the Yes answer, goes on to the deletion.
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette formule ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    Data->Formules->Delete();
}

void TFNomenclatures::InsertFormula()
{
    // The new row stays pending, not yet stored, until it is posted, which ValidateFormula does
    // for the "✓" button.
    Data->Formules->Append();
    GF->setFocus(Qt::OtherFocusReason);
}

void TFNomenclatures::ValidateFormula()
{
    TDataSet *f = Data->Formules;
    // With no insert or edit pending there is nothing to post, and the button does nothing.
    if (f->State() == dsInsert || f->State() == dsEdit)
        f->Post();
}

void TFNomenclatures::PriorFormula()
{
    Data->Formules->Prior();
}

void TFNomenclatures::NextFormula()
{
    Data->Formules->Next();
}

void TFNomenclatures::DuplicateFormula()
{
    TDataSet *formules = Data->Formules;
    // One row is taken to be the entry line alone: such a recipe has no components to copy. The
    // same test guards ApplyFormula.
    if (!formules->Active() || formules->IsEmpty() || Data->Formule->RecordCount() <= 1)
        return;
    QString name;
    // A cancelled question is treated like a blank name: both end the copy before any row is
    // added.
    if (!AskNote(QStringLiteral("Nommez la nouvelle formule"), name, false))
        name.clear();
    name = name.trimmed();
    if (name.isEmpty())
        return;
    // Read before Append, which moves the current row from the source recipe to the new one.
    const int source = intValue(formules, "NUM");
    const int product = intValue(formules, "PC");
    formules->Append();
    formules->FieldByName(QStringLiteral("DESCRIPTION"))->setAsString(name);
    formules->Post();
    // The new recipe is posted first because the procedure needs its NUM as the target of the
    // copy.
    const int copy = intValue(formules, "NUM");
    try {
        ExecSql(TDM::SQLConName, QStringLiteral("EXECUTE PROCEDURE DUPLIQUER_FORMULE(?, ?, ?)"),
                {product, source, copy});
        // Called directly, not through navFormulesScroll: the link may already have opened this
        // recipe's lines before the procedure filled them, and the unchanged PC and NUM would then
        // make it skip the reload.
        Data->OpenFormule();
    } catch (const Exception &e) {
        // An empty recipe under the new name would be taken for the copy: it goes.
        if (formules->Locate(QStringLiteral("NUM"), copy))
            formules->Delete();
        throw Exception(
            QStringLiteral("La formule n'a pas pu être dupliquée ; la nouvelle formule a été supprimée.\r") +
            e.Message);
    }
}

void TFNomenclatures::ApplyFormula()
{
    if (!Data->Formules->Active() || Data->Formules->IsEmpty() || Data->Formule->RecordCount() <= 1)
        return;
    const int num = intValue(Data->Formules, "NUM");
    const int product = intValue(Data->Formules, "PC");
    std::unique_ptr<TDeuxDates> own;
    // Uses the shared date dialog when there is one. Otherwise a local one is made, which own
    // keeps alive until the method returns, as its dates are read after exec.
    TDeuxDates *dates = DeuxDates;
    if (!dates) {
        own = std::make_unique<TDeuxDates>(this);
        dates = own.get();
    }
    if (dates->exec() != 1)
        return;
    try {
        TNomenclatureData::ApplyToProduction(product, num, dates->eDebut->Date(), dates->eFin->Date());
    } catch (const Exception &e) {
        ShowMsg(QStringLiteral("La procédure n'a pas pu être réalisée.\r") + e.Message);
        // Returns after the failure message, so that the success message below is not shown as
        // well.
        return;
    }
    ShowMsg(QStringLiteral("Opération réussie."));
}
