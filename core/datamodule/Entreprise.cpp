/*
 * Shows the company's identification record and lets the user edit it, logo included. Every field
 * control and the navigator share one data source, dsEntreprise, set on DM's Entreprise dataset,
 * so they all act on the same current record. The constructor creates that source first, then the
 * frame, then the boxes inside Content. The first show event sizes and finishes the form; closing
 * it abandons an edit that was not posted.
 */
#include "core/datamodule/Entreprise.h"
#include "platform/Guard.h"

#include "components/EDBImage.h"
#include "components/qoButton.h"
#include "components/qoDBEdit.h"
#include "components/qoDBMemo.h"
#include "components/qoDataLink.h"
#include "components/qoHooks.h"
#include "components/qoPanel.h"
#include "components/qoRich.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/SessionStatus.h"
#include "platform/data/SqlDataSet.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace
{

// The object name is "e" plus the field, so "CAPITAL" gives "eCAPITAL". The default title width
// equals the one in memo, which lines up the captions of stacked controls.
TqoDBEdit *edit(QWidget *parent, TDataSource *ds, const char *field, const QString &caption,
                int titleWidth = 110)
{
    auto *e = new TqoDBEdit(parent);
    e->setObjectName(QStringLiteral("e") + QString::fromLatin1(field));
    e->setTitleCaption(caption);
    e->setTitleWidth(titleWidth);
    e->setDataSource(ds);
    e->setDataField(QString::fromLatin1(field));
    return e;
}

// Works as edit does for text of several lines, with the prefix "m"; the caller fixes the height
// because the layout would otherwise stretch it.
TqoDBMemo *memo(QWidget *parent, TDataSource *ds, const char *field, const QString &caption, int height)
{
    auto *m = new TqoDBMemo(parent);
    m->setTitleCaption(caption);
    m->setTitleWidth(110);
    m->setObjectName(QStringLiteral("m") + QString::fromLatin1(field));
    m->setDataSource(ds);
    m->setDataField(QString::fromLatin1(field));
    m->setFixedHeight(height);
    return m;
}

} // namespace

TEntrepriseF::TEntrepriseF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EntrepriseF"));
    setWindowTitle(QStringLiteral("Identification de l'entreprise"));

    // Must exist before the build methods run, since they hand it to each control they create.
    dsEntreprise = new TDataSource(this);
    dsEntreprise->setObjectName(QStringLiteral("dsEntreprise"));
    // Without a data module the source has no dataset; the logo and closing methods test for that.
    if (DM)
        dsEntreprise->setDataSet(DM->Entreprise);
    // Creates Content, the parent of the layout and boxes that follow.
    buildFrame();

    auto *lay = new QVBoxLayout(Content);
    lay->setContentsMargins(0, 8, 0, 8);
    lay->addWidget(buildNameBox());
    lay->addLayout(buildMiddleRow());
    lay->addLayout(buildLowerRow());
    // Takes the spare height, so the boxes stay together at the top.
    lay->addStretch(1);

    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QStringLiteral("Paramètres entreprise"));
    Navigator->setDataSource(dsEntreprise);
    // Only editing, posting and cancelling are offered: the navigator shows no button to add or
    // delete a record.
    Navigator->setVisibleBtns({dxEdit, dxPost, dxCancel});

    // Connected last because buildLogoBox, reached through buildMiddleRow, creates both buttons.
    connect(LogoBtn, &TqoButton::clicked, this, [this] { Guarded([this] { LogoClick(); }); });
    connect(LogoDelBtn, &TqoButton::clicked, this, [this] { Guarded([this] { LogoDelClick(); }); });
}

void TEntrepriseF::buildFrame()
{
    PanelLeft = new QWidget(this);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    PanelRight = new QWidget(this);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    Content = new QWidget(this);
    Content->setObjectName(QStringLiteral("Content"));
    // SidePanelWidth subtracts this same 700, so the two values must change together.
    Content->setFixedWidth(700);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The side panels stand on both sides of Content and get equal limits in SizeSidePanels, which
    // keeps it centred.
    outer->addWidget(PanelLeft);
    outer->addWidget(Content);
    outer->addWidget(PanelRight);
}

QGroupBox *TEntrepriseF::buildNameBox()
{
    auto *name = new QGroupBox(QStringLiteral("Raison sociale"), Content);
    auto *nl = new QVBoxLayout(name);
    RSENTREPRISE = new TqoRich(name);
    RSENTREPRISE->setObjectName(QStringLiteral("RSENTREPRISE"));
    RSENTREPRISE->setDataSource(dsEntreprise);
    RSENTREPRISE->setDataField(QStringLiteral("RSENTREPRISE"));
    RSENTREPRISE->setFixedHeight(70);
    nl->addWidget(RSENTREPRISE);
    nl->addWidget(memo(name, dsEntreprise, "Abrv_Raison_sociale", QStringLiteral("Activité :"), 40));
    return name;
}

QHBoxLayout *TEntrepriseF::buildMiddleRow()
{
    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(edit(Content, dsEntreprise, "CAPITAL", QStringLiteral("Capital :")));
    left->addWidget(edit(Content, dsEntreprise, "Dirigeant", QStringLiteral("Dirigeant :")));
    left->addWidget(edit(Content, dsEntreprise, "LieuFactLiv",
                         QStringLiteral("Lieu d'établissement des documents"), 230));
    left->addWidget(memo(Content, dsEntreprise, "Banque", QStringLiteral("Banque :"), 40));
    left->addWidget(memo(Content, dsEntreprise, "Adresse", QStringLiteral("Adresse :"), 60));
    // The fields take three fifths of the stretch and the logo box two fifths.
    middle->addLayout(left, 3);
    middle->addWidget(buildLogoBox(), 2);
    return middle;
}

QGroupBox *TEntrepriseF::buildLogoBox()
{
    auto *logoBox = new QGroupBox(QStringLiteral("Logo de l'entreprise"), Content);
    auto *ll = new QVBoxLayout(logoBox);
    Logo = new TEDBImage(logoBox);
    Logo->setObjectName(QStringLiteral("Logo"));
    Logo->setDataSource(dsEntreprise);
    Logo->setDataField(QStringLiteral("Logo"));
    Logo->setShrinkToFit(true);
    Logo->setMinimumSize(160, 120);
    // The stretch of 1 gives the image the height left over by the button row.
    ll->addWidget(Logo, 1);
    auto *lb = new QHBoxLayout;
    LogoBtn = new TqoButton(QStringLiteral("Charger le logo"), logoBox);
    LogoBtn->setObjectName(QStringLiteral("LogoBtn"));
    LogoDelBtn = new TqoButton(QStringLiteral("Effacer le logo"), logoBox);
    LogoDelBtn->setObjectName(QStringLiteral("LogoDelBtn"));
    lb->addWidget(LogoBtn);
    lb->addWidget(LogoDelBtn);
    ll->addLayout(lb);
    return logoBox;
}

QHBoxLayout *TEntrepriseF::buildLowerRow()
{
    auto *lower = new QHBoxLayout;
    auto *fiscal = new QGroupBox(QStringLiteral(" Informations fiscales"), Content);
    auto *fl = new QVBoxLayout(fiscal);
    fl->addWidget(edit(fiscal, dsEntreprise, "RC", QStringLiteral("N° RC :")));
    fl->addWidget(edit(fiscal, dsEntreprise, "IA", QStringLiteral("N° Article :")));
    fl->addWidget(edit(fiscal, dsEntreprise, "MF", QStringLiteral("Matricule fiscal :")));
    fl->addWidget(edit(fiscal, dsEntreprise, "NIS", QStringLiteral("NIS :")));
    lower->addWidget(fiscal);
    auto *contacts = new QGroupBox(QStringLiteral(" Contacts"), Content);
    auto *cl = new QVBoxLayout(contacts);
    cl->addWidget(memo(contacts, dsEntreprise, "Tel", QStringLiteral("Téléphone :"), 40));
    cl->addWidget(memo(contacts, dsEntreprise, "Fax", QStringLiteral("Fax :"), 40));
    cl->addWidget(edit(contacts, dsEntreprise, "EMAIL", QStringLiteral("E-mail :")));
    cl->addWidget(edit(contacts, dsEntreprise, "WEB", QStringLiteral("Site web :")));
    lower->addWidget(contacts);
    return lower;
}

TEntrepriseF::~TEntrepriseF() = default;

// Half of what the content leaves: a 1920 screen gives 610 and a 1366 screen 333. Below 700 the
// difference is negative and the result is 0.
int TEntrepriseF::SidePanelWidth(int ScreenWidth)
{
    return std::max(0, (ScreenWidth - 700) / 2);
}

void TEntrepriseF::FormShow()
{
    const QScreen *screen = this->screen();
    // With no screen known, 700 gives side panels a maximum width of 0.
    SizeSidePanels(screen ? screen->geometry().width() : 700);
    TDM::ApplyFormLook(this);
    Navigator->Loaded();
}

void TEntrepriseF::SizeSidePanels(int ScreenWidth)
{
    // At most their share of the screen: fixed widths would force the main window wider
    // than the screen once the tab's own margins are added. They share what the tab leaves.
    const int w = SidePanelWidth(ScreenWidth);
    for (QWidget *side : {PanelLeft, PanelRight}) {
        // A minimum of 0 lets the layout shrink the panels down to nothing before Content loses
        // room.
        side->setMinimumWidth(0);
        side->setMaximumWidth(w);
        side->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
}

void TEntrepriseF::LogoClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Logo de l'entreprise"), QString(),
                                                      QStringLiteral("Fichiers images (*.bmp *.jpg *.jpeg)"));
    // An empty name means the dialog was cancelled; the record is then not even put into edit.
    if (!file.isEmpty())
        LoadLogo(file);
}

// Kept apart from the dialog, so a logo can be loaded from a path already known. Does nothing when
// the dataset is missing or closed.
void TEntrepriseF::LoadLogo(const QString &File)
{
    TDataSet *d = dsEntreprise->DataSet();
    if (!d || !d->Active())
        return;
    // The record enters edit before the image changes. The new logo stays pending until the
    // navigator posts it, and FormClose drops it otherwise.
    d->Edit();
    Logo->LoadFromFile(File);
}

void TEntrepriseF::LogoDelClick()
{
    TDataSet *d = dsEntreprise->DataSet();
    if (!d || !d->Active())
        return;
    d->Edit();
    // Empties the field in the edited record only; as with loading, the change still has to be
    // posted.
    d->FieldByName(QStringLiteral("LOGO"))->Clear();
}

// Runs its steps once, however many close events arrive. An edit or insertion in progress is
// cancelled, not posted, so unsaved typing is lost.
void TEntrepriseF::FormClose()
{
    if (m_closed)
        return;
    // Set before Cancel, so a close arriving while it runs returns at once.
    m_closed = true;
    TDataSet *d = dsEntreprise->DataSet();
    if (d && (d->State() == dsEdit || d->State() == dsInsert))
        d->Cancel();
    emit TSessionStatus::instance().homeMessage(QString());
}

void TEntrepriseF::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the widget becomes visible again, for example on returning
    // to its tab; FormShow must run only for the first.
    if (m_shown)
        return;
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TEntrepriseF::closeEvent(QCloseEvent *e)
{
    // The result does not decide whether the window closes: FormClose has no way to refuse, and
    // the event goes on to QWidget.
    Guarded([this] { FormClose(); });
    QWidget::closeEvent(e);
}
