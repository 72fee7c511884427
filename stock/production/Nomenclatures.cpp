#include "stock/production/Nomenclatures.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/QueriesXI.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "components/RxToolEdit.h"
#include "core/dialogs/TwoDates.h"
#include "core/dialogs/qoMessages.h"
#include "documents/editor/LineOperations.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "documents/lineentry/RowCells.h"
#include "stock/production/DataNomenclature.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace
{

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
    g->setReadOnly(true);
    for (const auto &[field, title, width] : Columns)
        column(g, field, title, width);
    l->addWidget(g);
    Pages->addTab(page, Tab);
    return g;
}

TRxCalcEdit *calcEdit(QWidget *Parent, const char *Name, int Decimals)
{
    auto *e = new TRxCalcEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    e->setDecimalPlaces(Decimals);
    return e;
}

TqoDBLookupEdit *lookup(QWidget *parent, const char *name, TDataSource *data, const char *field,
                        TDataSource *list, const char *key, const QStringList &columns, int tag)
{
    auto *e = new TqoDBLookupEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDataSource(data);
    e->setDataField(QString::fromLatin1(field));
    e->setLookupSource(list);
    e->setLookupField(QString::fromLatin1(key));
    e->setLookupDisplay(columns.first());
    e->setShowTitle(false);
    e->setProperty("Tag", tag);
    for (const QString &c : columns) {
        TLookupColumn *lc = e->LookupColumns().Add();
        lc->setFieldName(c);
        lc->setWidth(c == QLatin1String("REF") ? 90 : 220);
    }
    return e;
}

// A link following Source's moves, named Name, running Scroll (its refusals shown) on each.
TqoDataLink *scrollLink(QObject *Owner, const char *Name, TDataSource *Source, std::function<void()> Scroll)
{
    auto *l = new TqoDataLink(Owner);
    l->setObjectName(QString::fromLatin1(Name));
    l->setDataSource(Source);
    l->OnScroll = [Scroll = std::move(Scroll)](QObject *) { Guarded(Scroll); };
    return l;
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
    if (DM) {
        Data->WirePostingHandlers();
        // A clash of line numbers is repaired on the server's refusal only.
        Data->Formule->OnPostError = nullptr;
    }
    // Applying a recipe to past production is a production right.
    qoApplyFormula->setEnabled(HasRight(503));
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
    FormuleGrid = linesPage(Pages, "FormuleGrid", Data->dsFormule, QStringLiteral("Composition"),
                            {{"Groupage", QStringLiteral("Cumul"), 50},
                             {"REF", QStringLiteral("Réf."), 90},
                             {"D", QStringLiteral("Désignation"), 260},
                             {"QTE", QStringLiteral("Quantité"), 80},
                             {"DIVIDER", QStringLiteral("Diviseur"), 60},
                             {"NUMERO", QStringLiteral("N° de lot"), 90},
                             {"PMP", QStringLiteral("PMP"), 80}});
    QWidget *vp = FormuleGrid->viewport();
    eGROUPE = new QComboBox(vp);
    eGROUPE->setObjectName(QStringLiteral("eGROUPE"));
    eGROUPE->addItems({QStringLiteral("Non"), QStringLiteral("Oui")});
    eREF = lookup(vp, "eREF", Data->dsCodes, "CODE", Data->dsProduits, "CODE", {"REF", "D"}, 0);
    eD = lookup(vp, "eD", Data->dsCodes, "CODE", Data->dsProduits, "CODE", {"D", "REF"}, 1);
    QteEdit = calcEdit(vp, "QteEdit", 15);
    Divider = calcEdit(vp, "Divider", 0);
    Minus = RowDeleteButton(vp, QStringLiteral("Minus"), QStringLiteral("Supprime cette ligne"));
    for (QWidget *w :
         {static_cast<QWidget *>(eGROUPE), static_cast<QWidget *>(eREF), static_cast<QWidget *>(eD),
          static_cast<QWidget *>(QteEdit), static_cast<QWidget *>(Divider)})
        w->installEventFilter(this);
    navFormule = scrollLink(this, "navFormule", Data->dsFormule, [this] { navFormuleScroll(); });
    FormuleGrid->OnDraw = [this](QObject *, const QRect &, int, TFieldColumn *, TPaintState, QPainter &) {
        QTimer::singleShot(0, this, [this] { placeComponentControls(); });
    };
    FormuleGrid->OnClick = [this](QObject *) {
        Guarded([this] { focusColumnControl(FormuleGrid->SelectedIndex()); });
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
    QWidget *rvp = RessourcesG->viewport();
    TDataSource *resourceList = new TDataSource(this);
    resourceList->setDataSet(DataG ? static_cast<TDataSet *>(DataG->Ressources) : nullptr);
    REF_RESSOURCE =
        lookup(rvp, "REF_RESSOURCE", Data->dsCodes, "RESSOURCE", resourceList, "CODE", {"REF", "LIBELLE"}, 0);
    LIBELLE_RESSOURCE = lookup(rvp, "LIBELLE_RESSOURCE", Data->dsCodes, "RESSOURCE", resourceList, "CODE",
                               {"LIBELLE", "REF"}, 1);
    QTE_RESSOURCE = calcEdit(rvp, "QTE_RESSOURCE", 15);
    MinusRessource =
        RowDeleteButton(rvp, QStringLiteral("MinusRessource"), QStringLiteral("Supprime cette ressource"));
    for (QWidget *w : {static_cast<QWidget *>(REF_RESSOURCE), static_cast<QWidget *>(LIBELLE_RESSOURCE),
                       static_cast<QWidget *>(QTE_RESSOURCE)})
        w->installEventFilter(this);
    navRessources = scrollLink(this, "navRessources", Data->dsRessources, [this] { navRessourcesScroll(); });
    RessourcesG->OnDraw = [this](QObject *, const QRect &, int, TFieldColumn *, TPaintState, QPainter &) {
        QTimer::singleShot(0, this, [this] { placeResourceControls(); });
    };
    new TLineOperations(&Data->ResourceLines, TLineOperations::Delete, {.Minus = MinusRessource}, this);
}

void TFNomenclatures::wireActions()
{
    navFormules = scrollLink(this, "navFormules", Data->dsFormules, [this] { navFormulesScroll(); });
    connect(qoButton4, &QToolButton::clicked, this, [this] { Guarded([this] { PriorFormula(); }); });
    connect(qoButton2, &QToolButton::clicked, this, [this] { Guarded([this] { NextFormula(); }); });
    connect(qoButton1, &QToolButton::clicked, this, [this] { Guarded([this] { InsertFormula(); }); });
    connect(qoButton3, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteFormula(); }); });
    connect(qoButton5, &QToolButton::clicked, this, [this] { Guarded([this] { ValidateFormula(); }); });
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
    n->EmptyDataSet();
    n->AppendRecord({0, QStringLiteral("Non")});
    n->AppendRecord({1, QStringLiteral("Oui")});
    PC = 0;
    NUM = 0;
    show();
}

void TFNomenclatures::OpenFormulas(int)
{
    // The card's product list stands on the product: the frame reads it from there.
    Data->OpenFormules();
    navFormulesScroll();
}

bool TFNomenclatures::IsFocused(QWidget *Control)
{
    QWidget *f = QApplication::focusWidget();
    return Control && f && (f == Control || Control->isAncestorOf(f));
}

bool TFNomenclatures::onComponentEntryLine() const
{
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
    if (product == PC && num == NUM && Data->Formule->Active())
        return;
    PC = product;
    NUM = num;
    Data->OpenFormule();
}

void TFNomenclatures::navFormuleScroll()
{
    if (!Data->Formule->Active())
        return;
    const bool entry = onComponentEntryLine();
    eREF->setVisible(entry);
    eD->setVisible(entry);
    Minus->setVisible(!entry);
    if (!Data->Formule->IsEmpty() && Data->Formule->State() == dsBrowse) {
        QteEdit->setValue(entry ? 0.0 : Data->Formule->FieldByName(QStringLiteral("QTE"))->AsFloat());
        Divider->setValue(entry ? 1.0 : qMax(1, intValue(Data->Formule, "DIVIDER")));
        eGROUPE->setCurrentIndex(intValue(Data->Formule, "GROUPE") != 0 ? 1 : 0);
    }
    placeComponentControls();
}

void TFNomenclatures::navRessourcesScroll()
{
    if (!Data->Ressources->Active())
        return;
    const bool entry = onResourceEntryLine();
    REF_RESSOURCE->setVisible(entry);
    LIBELLE_RESSOURCE->setVisible(entry);
    MinusRessource->setVisible(!entry);
    if (!Data->Ressources->IsEmpty() && Data->Ressources->State() == dsBrowse)
        QTE_RESSOURCE->setValue(entry ? 0.0
                                      : Data->Ressources->FieldByName(QStringLiteral("QTE"))->AsFloat());
    placeResourceControls();
}

void TFNomenclatures::placeComponentControls()
{
    if (!Data->Formule->Active() || Data->Produits->State() == dsInsert)
        return;
    // Shown again whenever the row is in view: the editor embedded in the production window is
    // laid out first while its page is hidden, when no row is in view.
    const bool entry = onComponentEntryLine();
    LayInRow(eGROUPE, FormuleGrid, Data->Formule, "Groupage", true);
    LayInRow(eREF, FormuleGrid, Data->Formule, "REF", entry);
    LayInRow(eD, FormuleGrid, Data->Formule, "D", entry);
    LayInRow(QteEdit, FormuleGrid, Data->Formule, "QTE", true);
    LayInRow(Divider, FormuleGrid, Data->Formule, "DIVIDER", true);
    LayInRow(Minus, FormuleGrid, Data->Formule, "", !entry);
}

void TFNomenclatures::placeResourceControls()
{
    if (!Data->Ressources->Active())
        return;
    const bool entry = onResourceEntryLine();
    LayInRow(REF_RESSOURCE, RessourcesG, Data->Ressources, "REF", entry);
    LayInRow(LIBELLE_RESSOURCE, RessourcesG, Data->Ressources, "LIBELLE", entry);
    LayInRow(QTE_RESSOURCE, RessourcesG, Data->Ressources, "QTE", true);
    LayInRow(MinusRessource, RessourcesG, Data->Ressources, "", !entry);
}

void TFNomenclatures::focusColumnControl(int Column)
{
    if (Column < 0 || Column >= FormuleGrid->Columns().Count())
        return;
    const QString field = FormuleGrid->Columns()[Column]->FieldName().toUpper();
    QWidget *target = field == QLatin1String("GROUPAGE")  ? static_cast<QWidget *>(eGROUPE)
                      : field == QLatin1String("REF")     ? static_cast<QWidget *>(eREF)
                      : field == QLatin1String("D")       ? static_cast<QWidget *>(eD)
                      : field == QLatin1String("QTE")     ? static_cast<QWidget *>(QteEdit)
                      : field == QLatin1String("DIVIDER") ? static_cast<QWidget *>(Divider)
                                                          : nullptr;
    if (target && target->isVisible())
        target->setFocus(Qt::OtherFocusReason);
}

void TFNomenclatures::sortProducts(int Tag)
{
    TDataG::RefreshWithFilter(Data->Produits, QString());
    Data->Produits->setIndexName(Tag == 1 ? QStringLiteral("D") : QStringLiteral("REF"));
}

void TFNomenclatures::sortResources(int Tag)
{
    if (!DataG)
        return;
    TDM::RefreshDataSet(DataG->Ressources);
    DataG->Ressources->setIndexName(Tag == 1 ? QStringLiteral("LIBELLE") : QStringLiteral("REF"));
}

void TFNomenclatures::ConfirmQX(int Direction)
{
    TNomenclatureData::ComponentEntry e;
    e.EntryLine = onComponentEntryLine();
    TField *chosen = Data->Codes->FieldByName(QStringLiteral("CODE"));
    e.Produit = chosen->IsNull() ? 0 : chosen->AsInteger();
    e.Groupe = eGROUPE->currentIndex() == 1 ? 1 : 0;
    e.Quantity = QteEdit->Value();
    e.Divider = int(Divider->Value());
    const TNomenclatureData::Entry r = Data->ConfirmComponent(e, this);
    if (r == TNomenclatureData::Entry::Nothing)
        return;
    if (e.EntryLine) {
        eREF->RefreshValues();
        eD->RefreshValues();
    } else {
        Direction == 1 ? Data->Formule->Next() : Data->Formule->Prior();
        FormuleGrid->setFocus(Qt::OtherFocusReason);
    }
    FormuleGrid->setSelectedIndex(1);
    navFormuleScroll();
    eGROUPE->setFocus(Qt::OtherFocusReason);
    // The selected cell, drawn again, hands the focus to its column's control: the reference
    // on the entry line, so that the next component is typed at once.
    focusColumnControl(FormuleGrid->SelectedIndex());
}

void TFNomenclatures::ConfirmRessource()
{
    TNomenclatureData::ResourceEntry e;
    e.EntryLine = onResourceEntryLine();
    TField *chosen = Data->Codes->FieldByName(QStringLiteral("RESSOURCE"));
    e.Ressource = chosen->IsNull() ? 0 : chosen->AsInteger();
    e.Quantity = QTE_RESSOURCE->Value();
    const TNomenclatureData::Entry r = Data->ConfirmResource(e);
    if (r == TNomenclatureData::Entry::Nothing)
        return;
    if (e.EntryLine) {
        REF_RESSOURCE->RefreshValues();
        LIBELLE_RESSOURCE->RefreshValues();
        REF_RESSOURCE->setFocus(Qt::OtherFocusReason);
    } else {
        Data->Ressources->Next();
        RessourcesG->setFocus(Qt::OtherFocusReason);
    }
    RessourcesG->setSelectedIndex(1);
    navRessourcesScroll();
}

void TFNomenclatures::DeleteFormula()
{
    if (!Data->Formules->Active() || Data->Formules->IsEmpty())
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette formule ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    Data->Formules->Delete();
}

void TFNomenclatures::InsertFormula()
{
    Data->Formules->Append();
    GF->setFocus(Qt::OtherFocusReason);
}

void TFNomenclatures::ValidateFormula()
{
    TDataSet *f = Data->Formules;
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
    if (!formules->Active() || formules->IsEmpty() || Data->Formule->RecordCount() <= 1)
        return;
    QString name;
    if (!AskNote(QStringLiteral("Nommez la nouvelle formule"), name, false))
        name.clear();
    name = name.trimmed();
    if (name.isEmpty())
        return;
    const int source = intValue(formules, "NUM");
    const int product = intValue(formules, "PC");
    formules->Append();
    formules->FieldByName(QStringLiteral("DESCRIPTION"))->setAsString(name);
    formules->Post();
    const int copy = intValue(formules, "NUM");
    try {
        ExecSql(TDM::SQLConName, QStringLiteral("EXECUTE PROCEDURE DUPLIQUER_FORMULE(?, ?, ?)"),
                {product, source, copy});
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
    TDeuxDates *dates = DeuxDates;
    if (!dates) {
        own = std::make_unique<TDeuxDates>(this);
        dates = own.get();
    }
    if (dates->exec() != 1)
        return;
    try {
        ExecSql(TDM::SQLConName, QStringLiteral("EXECUTE PROCEDURE FORMULE_FABRICATION(?, ?, ?, ?)"),
                {product, num, dates->eDebut->Date(), dates->eFin->Date()});
    } catch (const Exception &e) {
        ShowMsg(QStringLiteral("La procédure n'a pas pu être réalisée.\r") + e.Message);
        return;
    }
    ShowMsg(QStringLiteral("Opération réussie."));
}

bool TFNomenclatures::KD(QWidget *Edit, int Key)
{
    auto *line = static_cast<QLineEdit *>(Edit);
    const bool atStart = line->hasFocus() && line->selectionStart() <= 0 &&
                         line->selectedText().size() <= 1 && line->cursorPosition() == 0;
    const bool atEnd =
        line->hasFocus() && !line->hasSelectedText() && line->cursorPosition() == line->text().size();
    switch (Key) {
    case Qt::Key_Escape:
        Data->Codes->Edit();
        Data->Codes->FieldByName(QStringLiteral("CODE"))->Clear();
        Data->Codes->Post();
        QteEdit->clear();
        Divider->setValue(1);
        return true;
    case Qt::Key_Left:
        if (!atStart)
            return false;
        if (Edit == QteEdit) {
            FormuleGrid->setSelectedIndex(2);
            FormuleGrid->setFocus(Qt::OtherFocusReason);
        } else {
            QteEdit->setFocus(Qt::OtherFocusReason);
            QteEdit->deselect();
        }
        return true;
    case Qt::Key_Right:
        if (!atEnd)
            return false;
        if (Edit == QteEdit) {
            Divider->setFocus(Qt::OtherFocusReason);
            Divider->deselect();
        } else {
            FormuleGrid->setSelectedIndex(0);
            FormuleGrid->setFocus(Qt::OtherFocusReason);
        }
        return true;
    case Qt::Key_Up:
        ConfirmQX(0);
        return true;
    case Qt::Key_Down:
        ConfirmQX(1);
        return true;
    default:
        return false;
    }
}

bool TFNomenclatures::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == eGROUPE || watched == eREF || watched == eD)
            Guarded([this, watched] { sortProducts(watched->property("Tag").toInt()); });
        else if (watched == REF_RESSOURCE || watched == LIBELLE_RESSOURCE)
            Guarded([this, watched] { sortResources(watched->property("Tag").toInt()); });
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const int key = k->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool plain = (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    bool handled = false;
    if (watched == QteEdit || watched == Divider) {
        if (enter) {
            if (watched == QteEdit)
                Divider->setFocus(Qt::TabFocusReason);
            else
                Guarded([this] { ConfirmQX(1); });
            handled = true;
        } else if (plain) {
            Guarded([this, watched, key, &handled] { handled = KD(static_cast<QWidget *>(watched), key); });
        }
    } else if (watched == QTE_RESSOURCE && enter) {
        Guarded([this] { ConfirmRessource(); });
        handled = true;
    } else if (enter && (watched == eREF || watched == eD) &&
               !static_cast<TqoDBLookupEdit *>(watched)->PopupVisible()) {
        QteEdit->setFocus(Qt::TabFocusReason);
        handled = true;
    } else if (enter && watched == eGROUPE) {
        (onComponentEntryLine() ? static_cast<QWidget *>(eREF) : static_cast<QWidget *>(QteEdit))
            ->setFocus(Qt::TabFocusReason);
        handled = true;
    } else if (enter && (watched == REF_RESSOURCE || watched == LIBELLE_RESSOURCE) &&
               !static_cast<TqoDBLookupEdit *>(watched)->PopupVisible()) {
        QTE_RESSOURCE->setFocus(Qt::TabFocusReason);
        handled = true;
    }
    if (handled)
        return true;
    return QWidget::eventFilter(watched, event);
}
