#include "sales/documents/NoteLots.h"

#include "components/Recherche.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/session/Rights.h"
#include "platform/Guard.h"
#include "sales/documents/BL_Data.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "sales/documents/SalesEditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>

namespace
{

void FocusEdit(QLineEdit *Edit)
{
    Edit->setFocus();
    Edit->selectAll();
}

} // namespace

TNoteLots::TNoteLots(TSalesEditor *Editor, TBLDM *Data, const TDocumentHeaderWidgets *Header)
    : QObject(Editor), m_editor(Editor), m_data(Data)
{
    setObjectName(QStringLiteral("NoteLots"));
    QWidget *row = Header->SecondRow;
    auto *h = qobject_cast<QBoxLayout *>(row->layout());
    auto *caption = new QLabel(QStringLiteral("Déstocker depuis"), row);
    eLieu = new QComboBox(row);
    eLieu->setObjectName(QStringLiteral("eLieu"));
    eLieu->setMinimumWidth(150);
    caption->setBuddy(eLieu);
    qoAvailableLots = new QCheckBox(QStringLiteral("Afficher uniquement les lots disponibles"), row);
    qoAvailableLots->setObjectName(QStringLiteral("qoAvailableLots"));
    qoAvailableLots->setChecked(true);
    // After the delegate, whose depot it shows.
    const int at = h->indexOf(Header->Bdot) + 1;
    h->insertWidget(at, caption);
    h->insertWidget(at + 1, eLieu);
    h->insertWidget(at + 2, qoAvailableLots);

    eLOT = new QComboBox;
    eLOT->setObjectName(QStringLiteral("eLOT"));
    eLOT->setEnabled(false);
    eLOT->hide();
    // The column shows the number; the list dropped down has room for the stock beside it.
    eLOT->view()->setMinimumWidth(180);
    eLOT->installEventFilter(this);
    // Left at the start of the quantity goes back to the lot of the product being typed.
    Editor->QteEdit->installEventFilter(this);
    // The depots are read when the operator comes to choose one: a depot made meanwhile is
    // offered.
    eLieu->installEventFilter(this);

    connect(eLieu, &QComboBox::activated, this, GuardSlot([this](int) {
                if (m_filling || !m_editor->IsReady())
                    return;
                m_data->SetLieu(eLieu->currentData().toInt());
                if (m_product)
                    reopenLots();
            }));
    connect(qoAvailableLots, &QCheckBox::toggled, this, GuardSlot([this](bool) {
                if (!m_product || !eLOT->isVisible())
                    return;
                reopenLots();
                eLOT->setFocus();
            }));
}

void TNoteLots::fillDepots()
{
    // The main stock first, then the depots the user may serve from.
    QList<QPair<QString, int>> depots{{QStringLiteral("Stock"), 0}};
    if (DM && DM->Depots) {
        if (DM->Depots->Active())
            DM->Depots->Refresh();
        else
            DM->Depots->Open();
        for (DM->Depots->First(); !DM->Depots->Eof(); DM->Depots->Next()) {
            const int code = DM->Depots->FieldByName(QStringLiteral("CODE"))->AsInteger();
            if (code != 0)
                depots.append({DM->Depots->FieldByName(QStringLiteral("DEPOT"))->AsString(), code});
        }
    }
    // The list the operator is choosing from stays as it is while nothing changed in it: emptied
    // under his choice, it would lose the depot he picked.
    bool same = eLieu->count() >= int(depots.size());
    for (int i = 0; same && i < int(depots.size()); ++i)
        same = eLieu->itemText(i) == depots[i].first && eLieu->itemData(i).toInt() == depots[i].second;
    if (!same) {
        const QScopedValueRollback<bool> filling(m_filling, true);
        eLieu->clear();
        for (const auto &[name, code] : depots)
            eLieu->addItem(name, code);
    }
    showDepot();
}

void TNoteLots::showDepot()
{
    const QScopedValueRollback<bool> filling(m_filling, true);
    const int depot = m_data->Lieu();
    int index = eLieu->findData(depot);
    if (index < 0) {
        // A delegate serving from the stock he holds himself.
        eLieu->addItem(depot == 0 ? QStringLiteral("Stock") : ThirdPartyName(depot), depot);
        index = eLieu->count() - 1;
    }
    eLieu->setCurrentIndex(index);
}

void TNoteLots::DocumentShown(bool Ready)
{
    eLieu->setEnabled(Ready);
    qoAvailableLots->setVisible(Ready && LotsEnabled());
    if (!Ready)
        return;
    m_data->ChangeOrigin();
    showDepot();
}

void TNoteLots::RowShown(bool NewRow, bool Cleared)
{
    eLOT->setVisible(NewRow);
    if (!NewRow || Cleared)
        Clear();
}

void TNoteLots::Clear()
{
    m_product = 0;
    eLOT->clear();
    eLOT->setEnabled(false);
}

void TNoteLots::ProductChosen(int Product)
{
    Clear();
    TDataSet *products = m_data->Produits;
    if (!Product || !products->Active() || !products->Locate(QStringLiteral("CODE"), Product))
        return;
    const TField *byLot = products->FindField(QStringLiteral("LOT"));
    if (!byLot || byLot->AsInteger() == 0)
        return;
    m_product = Product;
    eLOT->setEnabled(true);
    reopenLots();
    if (eLOT->isVisible())
        eLOT->setFocus();
}

void TNoteLots::reopenLots()
{
    if (!m_product)
        return;
    const int kept = ChosenLot(m_product);
    m_data->OpenLots(qoAvailableLots->isChecked(), m_product, m_data->Lieu());
    eLOT->clear();
    eLOT->addItem(QString(), 0);
    TDataSet *lots = m_data->Lot;
    const QLocale locale;
    for (lots->First(); !lots->Eof(); lots->Next())
        eLOT->addItem(QStringLiteral("%1 (%2)").arg(
                          lots->FieldByName(QStringLiteral("NUMERO"))->AsString(),
                          locale.toString(lots->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 'g', 12)),
                      lots->FieldByName(QStringLiteral("LOT"))->AsInteger());
    // A lot no longer listed (another depot, no stock left there) is no longer chosen.
    eLOT->setCurrentIndex(qMax(0, eLOT->findData(kept)));
}

int TNoteLots::ChosenLot(int Product) const
{
    return m_product && Product == m_product && eLOT->isEnabled() ? eLOT->currentData().toInt() : 0;
}

int TNoteLots::Depot() const
{
    return m_data->Lieu();
}

bool TNoteLots::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == eLieu) {
        // Coming back from its own list, the box holds the depot just chosen.
        const bool fromList = Event->type() == QEvent::FocusIn &&
                              static_cast<QFocusEvent *>(Event)->reason() == Qt::PopupFocusReason;
        if ((Event->type() == QEvent::FocusIn && !fromList) ||
            (Event->type() == QEvent::MouseButtonPress && !eLieu->view()->isVisible()))
            Guarded([this] {
                if (m_editor->IsReady())
                    fillDepots();
            });
        return false;
    }
    if (Watched == m_editor->QteEdit) {
        if (Event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() != Qt::Key_Left || key->modifiers() != Qt::NoModifier || !m_product ||
            !eLOT->isVisible() || !eLOT->isEnabled() || !CaretAtStart(m_editor->QteEdit))
            return false;
        eLOT->setFocus();
        return true;
    }
    if (Watched != eLOT)
        return false;
    if (Event->type() == QEvent::FocusIn) {
        Guarded([this] { reopenLots(); });
        return false;
    }
    if (Event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(Event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An open list takes its own Enter: the lot pointed at is chosen.
        if (eLOT->view()->isVisible())
            return false;
        FocusEdit(m_editor->QteEdit);
        return true;
    case Qt::Key_Escape:
        Guarded([this] {
            m_editor->VueProduit->hide();
            m_editor->ClearLineEditors();
            Clear();
            FocusEdit(m_editor->QteEdit);
        });
        return true;
    case Qt::Key_Left:
        m_editor->rxD->setFocus();
        return true;
    case Qt::Key_Right:
        FocusEdit(m_editor->QteEdit);
        return true;
    default:
        break;
    }
    // A figure no lot number starts with is the quantity typed on: it goes to the quantity,
    // rather than being lost in the lot list.
    const QString typed = key->text();
    if (typed.size() != 1 ||
        !(typed.at(0).isDigit() || typed == QLatin1String(",") || typed == QLatin1String(".")))
        return false;
    for (int i = 1; i < eLOT->count(); ++i)
        if (eLOT->itemText(i).startsWith(typed, Qt::CaseInsensitive))
            return false;
    FocusEdit(m_editor->QteEdit);
    m_editor->QteEdit->clear();
    QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), typed);
    QApplication::sendEvent(m_editor->QteEdit, &again);
    return true;
}
