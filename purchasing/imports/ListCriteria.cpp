/*
 * A search band above a document list, kept in step with one criteria record. A choice made by the
 * user goes through write(), which stores the dates, the supplier and the other parties in that
 * record and then calls the search function given to the constructor. Follow() goes the other way
 * and shows the record in the edits without searching. The number box stands apart: it only moves
 * within the documents already listed. The supplier list is read late, so code that selects a
 * supplier must call readSuppliers() first. Without an open criteria dataset holding a record,
 * neither direction does anything.
 */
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
#include "purchasing/imports/ThirdPartyPicker.h"
#include "core/datamodule/TDM.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"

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
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *l = new QHBoxLayout;
    rows->addLayout(l);
    eNumero = NumberEdit(this, QStringLiteral("eNumeroCritere"), 80);
    eDebut = OptionalDateEdit(this, QStringLiteral("eDebut"));
    eFin = OptionalDateEdit(this, QStringLiteral("eFin"));
    ePRINCIPAL = new QLineEdit(this);
    ePRINCIPAL->setObjectName(QStringLiteral("ePRINCIPAL"));
    ePRINCIPAL->setMaximumWidth(90);
    ePRINCIPAL->setPlaceholderText(QStringLiteral("Tous"));
    eFournisseur = new QComboBox(this);
    eFournisseur->setObjectName(QStringLiteral("eFournisseurCritere"));
    eFournisseur->setMinimumWidth(220);
    // Code 0 means every supplier. This item stays at index 0, where the selections below fall
    // back when a code is not found.
    eFournisseur->addItem(QStringLiteral("Tous les fournisseurs"), 0);
    // The list opens on every supplier: the suppliers are read once the box is reached, unless the
    // window has them already.
    if (!Suppliers.isEmpty())
        fillSuppliers(Suppliers);
    else
        eFournisseur->installEventFilter(this);
    m_numberCaption = new QLabel(QStringLiteral("N° :"), this);
    l->addWidget(m_numberCaption);
    l->addWidget(eNumero);
    m_fromCaption = new QLabel(QStringLiteral("Date :"), this);
    l->addWidget(m_fromCaption);
    l->addWidget(eDebut);
    m_toCaption = new QLabel(QStringLiteral("au"), this);
    l->addWidget(m_toCaption);
    l->addWidget(eFin);
    l->addWidget(new QLabel(QStringLiteral("Fournisseur :"), this));
    l->addWidget(ePRINCIPAL);
    l->addWidget(eFournisseur);
    l->addStretch(1);
    // textEdited fires for typing only, at each keystroke: typing 125 looks for 1, then 12, then
    // 125. Empty or non-numeric text converts to 0 and moves nothing.
    connect(eNumero, &QLineEdit::textEdited, this, GuardSlot([this](const QString &t) {
                if (m_header->Active() && t.toInt() > 0)
                    TDataFrame::GoToNumber(m_header, t.toInt());
            }));
    for (QDateEdit *d : {eDebut, eFin})
        connect(d, &QDateEdit::editingFinished, this, GuardSlot([this] { write(); }));
    // activated comes only from the user's choice, not from setCurrentIndex, so Follow() and
    // supplierCodeTyped() do not set off this slot.
    connect(eFournisseur, &QComboBox::activated, this, GuardSlot([this] {
                showSupplierCode();
                write();
            }));
    connect(ePRINCIPAL, &QLineEdit::editingFinished, this, GuardSlot([this] { supplierCodeTyped(); }));
}

void TListCriteria::CaptionsOfGoodsLists()
{
    m_numberCaption->setText(QStringLiteral("Numéro :"));
    m_fromCaption->setText(QStringLiteral("Date de début :"));
    m_toCaption->setText(QStringLiteral("Date de fin :"));
}

// Field names the criteria column the picker fills; Follow() and write() skip the picker when the
// record lacks that column. Offer the parties before calling Follow(), which is what shows their
// stored values.
TThirdPartyPicker *TListCriteria::OfferParty(const char *Field, const QString &Caption,
                                             const QString &CodeName, const QString &NameName,
                                             const QString &Sql, const QString &Unknown, const QString &All)
{
    auto *picker = new TThirdPartyPicker(this, CodeName, NameName, Unknown);
    picker->CodeEdit->setPlaceholderText(QStringLiteral("Tous"));
    picker->NameEdit->setPlaceholderText(All.isEmpty() ? QStringLiteral("Tous") : All);
    // the list opens on every document: the rows are read once something is typed
    picker->Reload = [picker, Sql] { picker->SetParties(Sql); };
    // the other parties on a row of their own, under the supplier: the band stays narrow
    if (!m_more) {
        m_more = new QHBoxLayout;
        m_more->addStretch(1);
        // The cast relies on the constructor having given this widget a QVBoxLayout.
        static_cast<QVBoxLayout *>(layout())->addLayout(m_more);
    }
    // The stretch stays last because each widget goes in just before it: for the first party the
    // caption lands at 0, the picker at 1, and the stretch moves to 2.
    m_more->insertWidget(m_more->count() - 1, new QLabel(Caption, this));
    m_more->insertWidget(m_more->count() - 1, picker);
    m_parties.append({QByteArray(Field), picker});
    connect(picker, &TThirdPartyPicker::Chosen, this, GuardSlot([this] { write(); }));
    return picker;
}

void TListCriteria::OfferProducts()
{
    Produit = OfferParty("PRODUIT", QStringLiteral("Produit :"), QStringLiteral("eREF"), QStringLiteral("eD"),
                         QStringLiteral("SELECT CODE, REF, D FROM PRODUITS"),
                         QStringLiteral("Produit introuvable."));
}

void TListCriteria::supplierCodeTyped()
{
    // An empty code gives supplier 0, every supplier, without a query.
    const QString text = ePRINCIPAL->text().trimmed();
    const int shown = eFournisseur->currentData().toInt();
    int supplier = 0;
    if (!text.isEmpty()) {
        // The match ignores case and takes the same FRCLT values as the list, so a supplier found
        // here can also be selected there. No row converts to 0.
        supplier =
            SelectValue(TDM::SQLConName,
                        QStringLiteral("SELECT FIRST 1 CODE FROM CLIENTS WHERE (UPPER(PRINCIPAL)=UPPER(?)) "
                                       "AND (FRCLT IN (0, -1))"),
                        {text})
                .toInt();
        if (supplier == 0) {
            // The code of the supplier still selected is put back before the refusal, so the two
            // boxes agree again.
            showSupplierCode();
            throw Exception(
                QStringLiteral("Fournisseur introuvable : aucun fournisseur n'a le code « %1 ».").arg(text));
        }
    }
    // editingFinished also fires when the box is left unchanged; stopping here avoids a needless
    // search.
    if (supplier == shown)
        return;
    // While the list holds only its first item, findData would return -1 and the selection would
    // fall back to every supplier.
    readSuppliers();
    eFournisseur->setCurrentIndex(qMax(0, eFournisseur->findData(supplier)));
    showSupplierCode();
    // setCurrentIndex does not emit activated, so the search has to be started here.
    write();
}

void TListCriteria::showSupplierCode()
{
    const int supplier = eFournisseur->currentData().toInt();
    ePRINCIPAL->setText(
        supplier == 0 ? QString()
                      : SelectValue(TDM::SQLConName,
                                    QStringLiteral("SELECT PRINCIPAL FROM CLIENTS WHERE CODE=?"), {supplier})
                            .toString());
    ePRINCIPAL->setModified(false);
}

void TListCriteria::fillSuppliers(const QList<QPair<QVariant, QString>> &Suppliers)
{
    m_suppliersRead = true;
    eFournisseur->removeEventFilter(this);
    const QSignalBlocker quiet(eFournisseur);
    const QVariant kept = eFournisseur->currentData();
    // The first pair is dropped because the box already has its item for every supplier. A list
    // given to the constructor must therefore begin with an empty choice, as that of CodeChoices
    // does.
    for (const auto &c : Suppliers.mid(1))
        eFournisseur->addItem(c.second, c.first);
    eFournisseur->setCurrentIndex(qMax(0, eFournisseur->findData(kept)));
}

void TListCriteria::readSuppliers()
{
    // The query runs at most once per band; suppliers created afterwards do not appear in it.
    if (!m_suppliersRead)
        fillSuppliers(CodeChoices(
            QStringLiteral("SELECT CODE, RSOUNOM\nFROM CLIENTS\nWHERE FRCLT IN (0, -1)\nORDER BY RSOUNOM")));
}

bool TListCriteria::eventFilter(QObject *Watched, QEvent *Event)
{
    // The filter runs before the box handles the event, so a first click, key or wheel turn
    // already works on the full list. The event is then passed on as usual.
    if (Watched == eFournisseur &&
        (Event->type() == QEvent::FocusIn || Event->type() == QEvent::MouseButtonPress ||
         Event->type() == QEvent::KeyPress || Event->type() == QEvent::Wheel))
        Guarded([this] { readSuppliers(); });
    return QWidget::eventFilter(Watched, Event);
}

void TListCriteria::Follow()
{
    // While this is set, write() returns at once, so a signal raised by filling the edits neither
    // changes the record nor starts a search.
    m_following = true;
    if (m_criteria->Active() && !m_criteria->IsEmpty()) {
        // With no supplier in the record, the first item is enough and the list stays unread.
        if (m_criteria->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() != 0)
            readSuppliers();
        ShowOptionalDate(eDebut, m_criteria->FieldByName(QStringLiteral("DEBUT"))->Value());
        ShowOptionalDate(eFin, m_criteria->FieldByName(QStringLiteral("FIN"))->Value());
        eFournisseur->setCurrentIndex(qMax(
            0, eFournisseur->findData(m_criteria->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger())));
        showSupplierCode();
        for (const auto &[field, picker] : std::as_const(m_parties))
            if (TField *f = m_criteria->FindField(QString::fromLatin1(field)))
                picker->Show(f->AsInteger());
    }
    m_following = false;
}

void TListCriteria::write()
{
    if (m_following || !m_criteria->Active() || m_criteria->IsEmpty())
        return;
    // A change pending on the header is dropped, not stored, before the search replaces the
    // documents.
    if (m_header->Active() && Editing(m_header))
        m_header->Cancel();
    m_criteria->Edit();
    const QVariant from = OptionalDate(eDebut), to = OptionalDate(eFin);
    // a date left empty is the fiscal year's own bound
    m_criteria->FieldByName(QStringLiteral("DEBUT"))
        ->setValue(from.isNull() ? FiscalYearStart() : from.toDate());
    m_criteria->FieldByName(QStringLiteral("FIN"))->setValue(to.isNull() ? FiscalYearEnd() : to.toDate());
    // Code 0 is stored as null: supplier 12 writes 12, every supplier writes null. The other
    // parties follow the same rule.
    const int supplier = eFournisseur->currentData().toInt();
    m_criteria->FieldByName(QStringLiteral("FOURNISSEUR"))
        ->setValue(supplier == 0 ? QVariant() : QVariant(supplier));
    for (const auto &[field, picker] : std::as_const(m_parties))
        if (TField *f = m_criteria->FindField(QString::fromLatin1(field)))
            f->setValue(picker->Value() == 0 ? QVariant() : QVariant(picker->Value()));
    m_criteria->Post();
    // The search comes after Post(), so it finds the criteria complete in the record.
    m_find();
}

// List must not have a layout yet, since one is created on it here. It becomes the parent of both
// the band and the grid. The band is returned so the caller can offer more parties and then call
// Follow(), which is not done here.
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
