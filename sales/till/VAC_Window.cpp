// The till as a window among the others: the lists it re-reads when it opens or comes back,
// where the keys go when its tab is shown again, the ticket grid's columns kept between runs,
// the button of the order entry.

#include "components/ProGrid.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/contracts/RefreshRules.h"
#include "core/dialogs/Traitement.h"
#include "core/mainwindow/WindowPlacement.h"
#include "platform/data/SqlDataSet.h"
#include "sales/till/DataVAC.h"
#include "sales/till/VAC.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace
{
TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}
} // namespace

void TVAC::RefreshData()
{
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TDM::RefreshDataSet(Data->Cuisine);
    eKitchenList->blockSignals(true);
    eKitchenList->clear();
    for (Data->Cuisine->First(); !Data->Cuisine->Eof(); Data->Cuisine->Next())
        eKitchenList->addItem(F(Data->Cuisine, "LIBELLE")->AsString(), F(Data->Cuisine, "CODE")->Value());
    eKitchenList->setCurrentIndex(-1);
    eKitchenList->blockSignals(false);
    // The till's own product list is read again when next searched.
    Data->PX->Close();
    Data->ForgetProducts();
}

void TVAC::ReadSharedLists(const IRefreshPass &Pass)
{
    static const std::pair<const char *, const char *> lists[] = {
        {"Couleurs", "Couleurs"}, {"Tailles", "Taille"},    {"Dépôts et délégués", "DataG.DELEGUES"},
        {"Produits", "Produits"}, {"Codes à barres", "CB"}, {"Caisses et banques", "Caisses"},
        {"Serveurs", "Serveurs"}, {"Clients", "CX"},        {"Tiers", "TX"},
        {"Lots", "Lots"}};
    // The progress closes whatever a refusal leaves.
    struct Closing {
        ~Closing() { CloseOperation(); }
    } closing;
    for (const auto &[caption, name] : lists) {
        ShowOperation(QStringLiteral("Chargement de :"), QString::fromUtf8(caption));
        Pass.ReadShared(name);
    }
}

void TVAC::shownAgain()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus != e1)
        focusEntry();
}

void TVAC::restoreTicketColumns()
{
    RestoreGridColumns(GTICKET, SettingsKey() + QStringLiteral("/GTICKET"));
}

void TVAC::storeTicketColumns()
{
    StoreGridColumns(GTICKET, SettingsKey() + QStringLiteral("/GTICKET"));
}

QIcon TVAC::EllipsisIcon(const QFont &Font)
{
    const int side = std::max(16, QFontMetrics(Font).height());
    QPixmap dots(side, side);
    dots.fill(Qt::transparent);
    QPainter p(&dots);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    const qreal r = side / 10.0;
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(side * (0.25 + 0.25 * i), side * 0.7), r, r);
    return QIcon(dots);
}
