/*
 * Lets the operator pick a product family and a brand and turns the pair into a piece of SQL
 * condition, kept in Filtre for the caller to read after the dialog closes. The tree and the combo
 * write their choice at once into the single row of the client dataset Filtres, and the filter
 * button reads that row, not the widgets. The tree is filled from the shared family list of DM,
 * while the sub-families in the condition are queried from the database, one query per family
 * visited.
 */
#include "stock/products/Filtres.h"

#include "platform/Guard.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/WindowInput.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

TFFiltres::TFFiltres(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FFiltres"));
    setWindowTitle(QStringLiteral("Options de filtres"));
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("<b>Options de filtres</b>"), this);
    v->addWidget(title);
    v->addWidget(new QLabel(QStringLiteral("Famille :"), this));
    Familles = new QTreeWidget(this);
    Familles->setObjectName(QStringLiteral("Familles"));
    Familles->setHeaderHidden(true);
    v->addWidget(Familles, 1);
    v->addWidget(new QLabel(QStringLiteral("Marque :"), this));
    Marques = new QComboBox(this);
    Marques->setObjectName(QStringLiteral("Marques"));
    v->addWidget(Marques);
    auto *h = new QHBoxLayout;
    auto *filter = new QPushButton(QStringLiteral("Filtrer"), this);
    filter->setObjectName(QStringLiteral("btnFilter"));
    filter->setDefault(true);
    auto *reset = new QPushButton(QStringLiteral("Annuler le filtre"), this);
    reset->setObjectName(QStringLiteral("btnReset"));
    h->addStretch(1);
    h->addWidget(filter);
    h->addWidget(reset);
    v->addLayout(h);
    connect(filter, &QPushButton::clicked, this, [this] { Guarded([this] { btnFilterClick(); }); });
    connect(reset, &QPushButton::clicked, this, [this] { Guarded([this] { btnResetClick(); }); });
    connect(Familles, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *it) {
        Filtres->Edit();
        // No current item, as after the tree is cleared, is stored as 0, which BuildFilter takes
        // as no family.
        Filtres->FieldByName(QStringLiteral("FAMILLE"))->setValue(it ? it->data(0, Qt::UserRole).toInt() : 0);
        Filtres->Post();
    });
    connect(Marques, &QComboBox::currentIndexChanged, this, [this](int i) {
        Filtres->Edit();
        Filtres->FieldByName(QStringLiteral("MARQUE"))->setValue(i < 0 ? 0 : Marques->itemData(i).toInt());
        Filtres->Post();
    });
    Filtres = new TClientDataSet(this);
    Filtres->setObjectName(QStringLiteral("Filtres"));
    Filtres->FieldDefs() << TFieldDef(QStringLiteral("FAMILLE"), ftInteger)
                         << TFieldDef(QStringLiteral("MARQUE"), ftInteger);
    resize(380, 420);
    Guarded([this] { FormCreate(); });
}

TFFiltres::~TFFiltres() = default;

void TFFiltres::FormCreate()
{
    TDM::ApplyFormLook(this);
    if (DM && DM->Familles)
        TDM::RefreshDataSet(DM->Familles);
    Filtre.clear();
    Filtres->CreateDataSet();
    // The row must exist before the combo is filled: adding its first item makes that item current
    // and runs the handler that edits this row.
    Filtres->AppendRecord({0, 0});
    fillFamilies();
    Marques->addItem(QString(), 0);
    // the card reads the brands with its page: the dialog may come before it
    ReadSharedLists({QStringLiteral("Marques")});
    if (DM && DM->Marques && DM->Marques->Active())
        for (DM->Marques->First(); !DM->Marques->Eof(); DM->Marques->Next())
            Marques->addItem(DM->Marques->FieldByName(QStringLiteral("MARQUE"))->AsString(),
                             DM->Marques->FieldByName(QStringLiteral("CODE"))->AsInteger());
}

void TFFiltres::fillFamilies()
{
    Familles->clear();
    if (!DM || !DM->Familles || !DM->Familles->Active())
        return;
    TDataSet *F = DM->Familles;
    QHash<int, QTreeWidgetItem *> items;
    // Links wait for a second pass because a child may be read before its parent, whose item would
    // not exist yet.
    QList<QPair<int, int>> parents;
    for (F->First(); !F->Eof(); F->Next()) {
        const int code = F->FieldByName(QStringLiteral("CODE"))->AsInteger();
        if (code == 0 || code == 2147483647)
            continue;
        auto *it = new QTreeWidgetItem(QStringList{F->FieldByName(QStringLiteral("LIBELLE"))->AsString()});
        it->setData(0, Qt::UserRole, code);
        items.insert(code, it);
        parents << qMakePair(code, F->FieldByName(QStringLiteral("MASTER"))->AsInteger());
    }
    for (const auto &p : parents) {
        QTreeWidgetItem *parent = items.value(p.second);
        // A family goes to the top level when its MASTER matches no item, such as 0, or is its own
        // code.
        if (parent && p.second != p.first)
            parent->addChild(items.value(p.first));
        else
            Familles->addTopLevelItem(items.value(p.first));
    }
}

QList<QPair<int, int>> TFFiltres::FamilyChildren(int Code)
{
    QList<QPair<int, int>> r;
    QSqlQuery q(DM->SQLCon());
    q.prepare(QStringLiteral("SELECT CODE, NATURE\rFROM FAMILLE\rWHERE MASTER=?"));
    q.addBindValue(Code);
    if (!q.exec())
        RaiseSqlError(q.lastError());
    // A family that is its own master would otherwise be its own child and FamilleX would never
    // end.
    while (q.next())
        if (q.value(0).toInt() != Code)
            r << qMakePair(q.value(0).toInt(), q.value(1).toInt());
    return r;
}

QString TFFiltres::FamilleX(int Code, const ChildrenOf &Children)
{
    // Family 5 with children 7 (nature 0) and 9 (nature 1) gives ", 5, 7": a child of another
    // nature is left out with everything below it.
    QString s = QStringLiteral(", ") + QString::number(Code);
    for (const auto &c : Children(Code))
        if (c.second == 0)
            s += FamilleX(c.first, Children);
    return s;
}

QString TFFiltres::BuildFilter(int Famille, int Marque, const ChildrenOf &Children)
{
    QString f;
    // The 0 in the list takes the comma FamilleX begins with, so family 5 without children gives
    // "IN (0, 5)".
    if (Famille != 0)
        f = QStringLiteral("AND(FAMILLE IN (0") + FamilleX(Famille, Children) + QStringLiteral("))");
    if (Marque != 0)
        f += QStringLiteral("AND(MARQUE=") + QString::number(Marque) + QStringLiteral(")");
    // Each part begins with "AND", so the first three characters are cut: family 5 and brand 3
    // give "(FAMILLE IN (0, 5))AND(MARQUE=3)", brand 3 alone gives "(MARQUE=3)", and neither gives
    // an empty text.
    return f.mid(3);
}

void TFFiltres::btnFilterClick()
{
    Filtre = BuildFilter(Filtres->FieldByName(QStringLiteral("FAMILLE"))->AsInteger(),
                         Filtres->FieldByName(QStringLiteral("MARQUE"))->AsInteger(), &FamilyChildren);
    done(1);
}

void TFFiltres::btnResetClick()
{
    Filtre.clear();
    done(1);
}
