#include "purchasing/imports/ListCriteria.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/EntryEdits.h"

#include "components/ProGrid.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "purchasing/imports/FormTools.h"

#include <QComboBox>
#include <QEvent>
#include <QSignalBlocker>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace PurchaseForms;

TListCriteria::TListCriteria(TClientDataSet *Criteria, TDataSet *Header, std::function<void()> Find,
                             QWidget *parent, const QList<QPair<QVariant, QString>> &Suppliers)
    : QWidget(parent), m_criteria(Criteria), m_header(Header), m_find(std::move(Find))
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    eNumero = NumberEdit(this, QStringLiteral("eNumeroCritere"), 80);
    eDebut = OptionalDateEdit(this, QStringLiteral("eDebut"));
    eFin = OptionalDateEdit(this, QStringLiteral("eFin"));
    eFournisseur = new QComboBox(this);
    eFournisseur->setObjectName(QStringLiteral("eFournisseurCritere"));
    eFournisseur->setMinimumWidth(220);
    eFournisseur->addItem(QStringLiteral("Tous les fournisseurs"), 0);
    // The list opens on every supplier: the suppliers are read once the box is reached, unless the
    // window has them already.
    if (!Suppliers.isEmpty())
        fillSuppliers(Suppliers);
    else
        eFournisseur->installEventFilter(this);
    l->addWidget(new QLabel(QStringLiteral("N° :"), this));
    l->addWidget(eNumero);
    l->addWidget(new QLabel(QStringLiteral("Date :"), this));
    l->addWidget(eDebut);
    l->addWidget(new QLabel(QStringLiteral("au"), this));
    l->addWidget(eFin);
    l->addWidget(new QLabel(QStringLiteral("Fournisseur :"), this));
    l->addWidget(eFournisseur);
    l->addStretch(1);
    connect(eNumero, &QLineEdit::textEdited, this, GuardSlot([this](const QString &t) {
                if (m_header->Active() && t.toInt() > 0)
                    TDataFrame::GoToNumber(m_header, t.toInt());
            }));
    for (QDateEdit *d : {eDebut, eFin})
        connect(d, &QDateEdit::editingFinished, this, GuardSlot([this] { write(); }));
    connect(eFournisseur, &QComboBox::activated, this, GuardSlot([this] { write(); }));
}

void TListCriteria::fillSuppliers(const QList<QPair<QVariant, QString>> &Suppliers)
{
    m_suppliersRead = true;
    eFournisseur->removeEventFilter(this);
    const QSignalBlocker quiet(eFournisseur);
    const QVariant kept = eFournisseur->currentData();
    for (const auto &c : Suppliers.mid(1))
        eFournisseur->addItem(c.second, c.first);
    eFournisseur->setCurrentIndex(qMax(0, eFournisseur->findData(kept)));
}

void TListCriteria::readSuppliers()
{
    if (!m_suppliersRead)
        fillSuppliers(CodeChoices(
            QStringLiteral("SELECT CODE, RSOUNOM\nFROM CLIENTS\nWHERE FRCLT IN (0, -1)\nORDER BY RSOUNOM")));
}

bool TListCriteria::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == eFournisseur &&
        (Event->type() == QEvent::FocusIn || Event->type() == QEvent::MouseButtonPress ||
         Event->type() == QEvent::KeyPress || Event->type() == QEvent::Wheel))
        Guarded([this] { readSuppliers(); });
    return QWidget::eventFilter(Watched, Event);
}

void TListCriteria::Follow()
{
    m_following = true;
    if (m_criteria->Active() && !m_criteria->IsEmpty()) {
        if (m_criteria->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() != 0)
            readSuppliers();
        ShowOptionalDate(eDebut, m_criteria->FieldByName(QStringLiteral("DEBUT"))->Value());
        ShowOptionalDate(eFin, m_criteria->FieldByName(QStringLiteral("FIN"))->Value());
        eFournisseur->setCurrentIndex(qMax(
            0, eFournisseur->findData(m_criteria->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger())));
    }
    m_following = false;
}

void TListCriteria::write()
{
    if (m_following || !m_criteria->Active() || m_criteria->IsEmpty())
        return;
    if (m_header->Active() && Editing(m_header))
        m_header->Cancel();
    m_criteria->Edit();
    const QVariant from = OptionalDate(eDebut), to = OptionalDate(eFin);
    // a date left empty is the fiscal year's own bound
    m_criteria->FieldByName(QStringLiteral("DEBUT"))
        ->setValue(from.isNull() ? FiscalYearStart() : from.toDate());
    m_criteria->FieldByName(QStringLiteral("FIN"))->setValue(to.isNull() ? FiscalYearEnd() : to.toDate());
    const int supplier = eFournisseur->currentData().toInt();
    m_criteria->FieldByName(QStringLiteral("FOURNISSEUR"))
        ->setValue(supplier == 0 ? QVariant() : QVariant(supplier));
    m_criteria->Post();
    m_find();
}

TListCriteria *AddListPage(QWidget *List, TProGrid *Grid, TClientDataSet *Criteria, TDataSet *Header,
                           std::function<void()> Find)
{
    Grid->setReadOnly(true);
    SortByNumberOrDate(Grid, Header);
    auto *layout = new QVBoxLayout(List);
    auto *criteria = new TListCriteria(Criteria, Header, std::move(Find), List);
    layout->addWidget(criteria);
    Grid->setParent(List);
    layout->addWidget(Grid, 1);
    return criteria;
}
