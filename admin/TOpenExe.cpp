/*
 * Lists the fiscal years of the open company folder as icons and makes the chosen one current for
 * the session, the Exercices dataset and the user's row in COMMERCIAUX. ChooseFiscalYear reads the
 * year range from DM->Entreprise, Fill turns it into list items, and OKExercice applies the
 * choice. Items and the list widget are filled in the same order, so a row number in one indexes
 * the other. Fill must run before the dialog is shown, since until then the list is empty and OK
 * stays disabled.
 */
#include "admin/TOpenExe.h"
#include "core/session/OptionNames.h"

#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "core/dialogs/DialogHeader.h"
#include "core/mainwindow/Application.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace
{

// Image 0: an existing year; image 1: the new year.
QIcon yearIcon(bool isNew)
{
    QPixmap pm(40, 40);
    // A new pixmap holds undefined pixels, so it is cleared before the rounded shape leaves its
    // corners uncovered.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x50, 0x80), 2));
    p.setBrush(isNew ? QColor(0xFF, 0xE0, 0x80) : QColor(0xD8, 0xE6, 0xF8));
    p.drawRoundedRect(QRectF(5, 7, 30, 28), 4, 4);
    p.fillRect(QRectF(6, 8, 28, 7), isNew ? QColor(0xE0, 0x80, 0x20) : QColor(0x40, 0x70, 0xB0));
    if (isNew) {
        p.setPen(QPen(QColor(0xA0, 0x40, 0x00), 3));
        p.drawLine(QPointF(20, 19), QPointF(20, 31));
        p.drawLine(QPointF(14, 25), QPointF(26, 25));
    }
    return QIcon(pm);
}

} // namespace

// Gives one item per year from the start year to Fin, then the year to create if MayCreate is set.
// A start in 2021 with Fin 2023 gives 2021, 2022 and 2023, plus 2024 as new. An invalid Debut
// starts the list at 2000.
QList<TFiscalYearItem> FiscalYearItems(const QDate &Debut, int Fin, bool MayCreate)
{
    const int first = Debut.isValid() ? Debut.year() : 2000;
    QList<TFiscalYearItem> items;
    for (int y = first; y <= Fin; ++y)
        items.append({y, false, QString::number(y)});
    if (MayCreate) {
        // When Fin precedes the start year the loop has added nothing, so the start year itself is
        // offered: with a start in 2024 and Fin 0, that is 2024 and not 1.
        const int next = Fin < first ? first : Fin + 1;
        items.append({next, true, QString::number(next) + QStringLiteral("\nNouvel\nexercice")});
    }
    return items;
}

TOpenExe::TOpenExe(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OpenExe"));
    setWindowTitle(QStringLiteral("Ouvrir un exercice"));
    setModal(true);
    resize(460, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    Header = AddDialogHeader(this, layout, QStringLiteral("Ouvrir un exercice"));
    Exercices = new QListWidget(this);
    Exercices->setObjectName(QStringLiteral("Exercices"));
    Exercices->setViewMode(QListView::IconMode);
    Exercices->setIconSize(QSize(40, 40));
    // The cell is much taller than the icon because the new year's caption takes three lines.
    Exercices->setGridSize(QSize(90, 96));
    Exercices->setMovement(QListView::Static);
    Exercices->setResizeMode(QListView::Adjust);
    Exercices->setWordWrap(true);
    Exercices->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    body->addWidget(Exercices, 1);
    layout->addLayout(body, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    buttons->addStretch(1);
    OK = new TqoButton(QStringLiteral("Ouvrir"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    OK->setEnabled(false);
    OK->setFixedSize(90, 26);
    Annuler = new TqoButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setCancel(true);
    Annuler->setModalResult(mrCancel);
    Annuler->setFixedSize(90, 26);
    buttons->addWidget(OK);
    buttons->addWidget(Annuler);
    layout->addLayout(buttons);
    connect(Exercices, &QListWidget::itemSelectionChanged, this, GuardSlot([this] { ExercicesChange(); }));
    connect(Exercices, &QListWidget::itemDoubleClicked, this, GuardSlot([this] { OKExercice(); }));
    connect(OK, &TqoButton::clicked, this, GuardSlot([this] { OKExercice(); }));
    TDM::ApplyFormLook(this);
}

void TOpenExe::Fill(const QDate &Debut, int Fin, bool MayCreate)
{
    Items = FiscalYearItems(Debut, Fin, MayCreate);
    Exercices->clear();
    const QIcon existing = yearIcon(false), created = yearIcon(true);
    for (const TFiscalYearItem &i : Items) {
        auto *item = new QListWidgetItem(i.IsNew ? created : existing, i.Caption, Exercices);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        item->setData(Qt::UserRole, i.Year);
    }
    Exercices->setFocus();
    // The last row is preselected: the new year when it may be created, otherwise the latest
    // existing one.
    if (Exercices->count() > 0)
        Exercices->setCurrentRow(Exercices->count() - 1);
    // With an empty list no row gets selected, so the button's state is set here without relying
    // on the selection signal.
    ExercicesChange();
}

void TOpenExe::ExercicesChange()
{
    OK->setEnabled(!Exercices->selectedItems().isEmpty());
}

void TOpenExe::OKExercice()
{
    // A double click arrives here without passing through the button, so its enabled state is
    // checked again.
    if (!OK->isEnabled() || !DM)
        return;
    const int row = Exercices->currentRow();
    if (row < 0 || row >= Items.size())
        return;
    const TFiscalYearItem item = Items[row];
    const int y = item.Year;
    if (item.IsNew) {
        // Any answer but 6 returns before anything is written and leaves the dialog open.
        if (MsgDlg(QStringLiteral(
                       "Vous êtes sur le point de créer un nouvel exercice.\rConfirmer la création de "
                       "l'année %1?")
                       .arg(y),
                   mtConfirmation, mbYes | mbNo | mbDefault(mbNo)) != 6)
            return;
        // Moving FIN forward is what makes the new year appear as an existing one the next time
        // the list is filled.
        DM->Entreprise->Edit();
        DM->Entreprise->FieldByName(QStringLiteral("FIN"))->setAsInteger(y);
        DM->Entreprise->Post();
    }
    // The open windows list and number their documents again as the year is posted: the year
    // is the session's before that.
    CurrentYear = y;
    // The chosen year overwrites the current row; a row is added only when the dataset is empty.
    if (DM->Exercices->IsEmpty())
        DM->Exercices->Append();
    else
        DM->Exercices->Edit();
    DM->Exercices->FieldByName(QStringLiteral("EXERCICE"))->setAsInteger(y);
    DM->Exercices->Post();
    // The values bind in order, the year to COURANT and UserCode to CODE. An exception here or in
    // a post skips accept().
    ExecSql(TDM::SQLConName, QStringLiteral("UPDATE COMMERCIAUX\rSET COURANT=?\rWHERE CODE=?"),
            {y, UserCode});
    accept();
}

void ChooseFiscalYear()
{
    if (!DM || !DM->Entreprise || !DM->Entreprise->Active() || DM->Entreprise->IsEmpty())
        throw Exception(QStringLiteral("Aucun dossier n'est ouvert."));
    const QDateTime debut = DM->Entreprise->FieldByName(QStringLiteral("DEBUT"))->AsDateTime();
    const int fin = DM->Entreprise->FieldByName(QStringLiteral("FIN"))->AsInteger();
    TOpenExe dlg(MF);
    // A null DEBUT is passed as an invalid date, which selects the 2000 fallback.
    dlg.Fill(DM->Entreprise->FieldByName(QStringLiteral("DEBUT"))->IsNull() ? QDate() : debut.date(), fin,
             HasRight(Rights::NewFiscalYear));
    // The result is not needed, because OKExercice has applied the choice before it accepts.
    dlg.exec();
}
