/*
 * Builds the fixed question about a product that the document already holds and turns the button
 * pressed into the modal result. The constructor lays out header, notice and buttons once;
 * showEvent renews the look and the focus at each showing. No document line is read or changed
 * here, so acting on the answer is left to the caller.
 */
#include "core/dialogs/TDlgF.h"

#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "core/datamodule/TDM.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TDlgF::TDlgF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgF"));
    // Used twice below, for the window title and for the painted header, so both carry the same
    // text when no display name has been set.
    const QString title = QApplication::applicationDisplayName().isEmpty()
                              ? QStringLiteral("VORNA - Café, Restaurant")
                              : QApplication::applicationDisplayName();
    setWindowTitle(title);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    Header = new TqoHeader(this);
    Header->setColorScheme(csSky);
    QFont hf = font();
    hf.setBold(true);
    Header->setFont(hf);
    Header->setCaption(title);
    Header->setFixedHeight(26);
    lay->addWidget(Header);

    Notice = new QLabel(this);
    Notice->setObjectName(QStringLiteral("Notice"));
    Notice->setTextFormat(Qt::RichText);
    Notice->setWordWrap(true);
    Notice->setFocusPolicy(Qt::NoFocus);
    Notice->setContentsMargins(12, 10, 12, 6);
    Notice->setText(QStringLiteral(
        "<p><b>Important</b></p>"
        "<p>Vous avez choisi dans les options de n'introduire le même produit / prestation qu'une seule "
        "fois.</p><hr/>"
        "<p style=\"color:#00008B;\">Le produit sélectionné figure déjà dans le présent document.</p>"
        "<p>Que voulez-vous faire ?</p>"));
    Notice->setMinimumWidth(380);
    lay->addWidget(Notice, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 6, 10, 10);
    bar->setSpacing(6);
    Modifier = new TqoButton(QStringLiteral("Modifier"), this);
    Modifier->setObjectName(QStringLiteral("Modifier"));
    Modifier->setColorScheme(csNeoDesert);
    Modifier->setModalResult(mrModifier);
    Ajouter = new TqoButton(QStringLiteral("Ajouter aux quantités"), this);
    Ajouter->setObjectName(QStringLiteral("Ajouter"));
    Ajouter->setColorScheme(csNeoSilver);
    // mrAjouter is 1, the value of QDialog::Accepted, while mrAnnuler is 2 and not
    // QDialog::Rejected, which is 0. A dialog ended through reject() therefore returns 0, and a
    // caller has to treat that as a refusal too.
    Ajouter->setModalResult(mrAjouter);
    Ajouter->setDefault(true);
    Annuler = new TqoButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setColorScheme(csNeoSky);
    Annuler->setModalResult(mrAnnuler);
    Annuler->setCancel(true);
    Modifier->setFixedSize(90, 25);
    Ajouter->setFixedSize(150, 25);
    Annuler->setFixedSize(90, 25);
    bar->addStretch(1);
    bar->addWidget(Modifier);
    bar->addWidget(Ajouter);
    bar->addWidget(Annuler);
    lay->addLayout(bar);

    // The tab cycle starts at Ajouter, the default answer, although Modifier stands first in the
    // bar.
    setTabOrder(Ajouter, Modifier);
    setTabOrder(Modifier, Annuler);
    setTabOrder(Annuler, Ajouter);
}

void TDlgF::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    TDM::ApplyFormLook(this);
    // Set at each showing and not in the constructor, so a dialog shown again does not keep the
    // focus on the button last used.
    Ajouter->setFocus(Qt::OtherFocusReason);
}
