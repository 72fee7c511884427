/*
 * Shows the progress of long operations in a small frameless window and connects it to the data
 * module. The constructor fills the callbacks of ProgressLink, through which other code writes the
 * two lines, moves the bar, and shows or closes the window without knowing its class. Those
 * callbacks, like ShowOperation and CloseOperation, act on the global Operations and do nothing
 * while it is null. Showing the window disables the main window's favourites and hiding it enables
 * them again.
 */
#include "core/dialogs/Traitement.h"

#include "components/qoHeaders.h"
#include "components/qoProgressBar.h"
#include "components/qoSharedDraw.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/ProgressLink.h"
#include "core/datamodule/TDM.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

// Not assigned by the constructor: whoever creates the window has to store it here, and must reset
// the pointer when the window is destroyed, because the link's callbacks outlive it.
TOperations *Operations = nullptr;

TOperations::TOperations(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Operations"));
    // The data module writes through the link to whichever window is `Operations` at the time.
    TProgressLink &link = ProgressLink();
    link.Write = [](const QString &Gras, const QString &Simple, bool DrawNow) {
        if (Operations)
            Operations->Ecrire(Gras, Simple, DrawNow);
    };
    link.Bar = [](int Position) {
        if (!Operations)
            return;
        // A negative position means "no bar" and hides it; other values show it, on the scale of 0
        // to 100 set below.
        if (Position < 0) {
            Operations->Progress->hide();
            return;
        }
        Operations->Progress->show();
        Operations->Progress->setPosition(Position);
    };
    link.Show = [] {
        if (Operations)
            Operations->show();
    };
    link.Close = [] {
        if (Operations)
            Operations->close();
    };
    // A progress note: the window being worked in keeps the keys.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Traitement en cours, veuillez patienter"));
    setFixedSize(362, 163);
    QFont f = font();
    if (!UIFontName.isEmpty())
        f.setFamily(UIFontName);
    f.setPointSize(9);
    setFont(f);

    Header = new TqoHeader(this);
    Header->setGeometry(0, 0, width(), 47);
    Header->setPicture(LoadResourcePicture(QStringLiteral("TRAITEMENT")));
    QFont hf = font();
    hf.setBold(true);
    Header->setFont(hf);
    Header->setCaption(QStringLiteral("Traitement en cours, veuillez patienter"));
    Header->setColorFace(clWhite);
    Header->setColorGrad(clWhite);
    Header->setColorLight(clGreen);
    Header->setColorDark(clGreen);
    Header->setOuterBorders(TqoBorders(bkLeft | bkTop | bkRight));

    Progress = new TqoProgressBar(this);
    Progress->setGeometry(1, 47, width() - 2, 3);
    Progress->setMin(0);
    Progress->setMax(100);
    Progress->setColorBorder(clWhite);
    Progress->setBackColorFace(clWhite);
    Progress->setBackColorGrad(clWhite);
    Progress->setForeColorFace(clNavy);
    Progress->setForeColorGrad(clNavy);
    Progress->hide();

    Texte = new QLabel(this);
    Texte->setObjectName(QStringLiteral("Texte"));
    Texte->setGeometry(6, 57, 348, 96);
    Texte->setTextFormat(Qt::RichText);
    Texte->setWordWrap(false);
    Texte->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Texte->setAttribute(Qt::WA_TranslucentBackground);

    // Centres the window in the area left free by task bars. With 1920 x 1040 available, the
    // corner lies at (1920 - 362) / 2 = 779 and (1040 - 163) / 2 = 438 from that area's origin.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

// Both texts are escaped, so a product name holding "<" or "&" shows as typed instead of being
// read as markup. The title is one point larger than the second line: a UIFontSize of 9 gives 10
// and 9, and a size of 0 or less falls back to the window's own font.
void TOperations::Ecrire(const QString &Gras, const QString &Simple, bool DrawNow)
{
    const QString family = (UIFontName.isEmpty() ? font().family() : UIFontName).toHtmlEscaped();
    const int size = UIFontSize > 0 ? UIFontSize : font().pointSize();
    auto line = [](QString s) {
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return s.toHtmlEscaped();
    };
    // The non-breaking space after the second text keeps that line's height when Simple is empty.
    Texte->setText(
        QStringLiteral("<div style=\"font-family:'%1'\">"
                       "<p style=\"margin:0\"><span style=\"font-size:%2pt; font-weight:bold; "
                       "color:#000080\">%3</span></p>"
                       "<p style=\"margin:0\"><span style=\"font-size:%4pt; color:#000000\">%5&nbsp;"
                       "</span></p></div>")
            .arg(family)
            .arg(size + 1)
            .arg(line(Gras))
            .arg(size)
            .arg(line(Simple)));
    // repaint() draws immediately, without waiting for the event loop, which a long operation may
    // be keeping from running. A hidden window needs no drawing: it paints the new text when
    // shown.
    if (DrawNow && isVisible())
        Texte->repaint();
}

void TOperations::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    TDM::ApplyFormLook(this);
    // The hook is empty until the main window supplies it, and calling an empty std::function
    // would throw.
    if (ShortCutsEnabled)
        ShortCutsEnabled(false);
}

// Undoes what showEvent did, however the window was hidden. The bar is hidden too, so the next
// operation starts without the last one's position and shows a bar only if it reports one.
void TOperations::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    Progress->hide();
    if (ShortCutsEnabled)
        ShortCutsEnabled(true);
}

void ShowOperation(const QString &Gras, const QString &Simple)
{
    if (!Operations)
        return;
    // Written before the window is shown, so it does not come up with the previous operation's
    // text.
    Operations->Ecrire(Gras, Simple);
    Operations->show();
}

void CloseOperation()
{
    if (Operations)
        Operations->close();
}
