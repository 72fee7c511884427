/*
 * Builds a one-row bar with data actions on the left and window controls on the right. Each action
 * button carries its action number in the "Tag" property and reports clicks through the one signal
 * actionClicked; the four window buttons have signals of their own. LayoutButtons takes two bit
 * sets, shown and active, packs the shown actions from left to right and then calls
 * placeRightButtons, which also runs at each resize. The last bit sets are remembered to skip a
 * repeated layout, and DisableButtons drops that memory.
 */
#include "core/mainwindow/NavigatorBar.h"

#include "components/qoSpeedButton.h"
#include "core/mainwindow/NavigatorLink.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QStyle>

namespace
{
constexpr int BarHeight = 26;
constexpr int ButtonHeight = 24;

// Drawn once per style: "Précédent" loses and takes back its caption at every window opened.
QImage standardPicture(int kind)
{
    // A negative kind asks for no picture and gives a null image.
    if (kind < 0)
        return QImage();
    static QHash<QPair<const QStyle *, int>, QImage> drawn;
    const QStyle *style = QApplication::style();
    const auto key = qMakePair(style, kind);
    auto it = drawn.constFind(key);
    if (it == drawn.constEnd())
        it = drawn.insert(
            key, style->standardIcon(static_cast<QStyle::StandardPixmap>(kind)).pixmap(16, 16).toImage());
    return *it;
}
} // namespace

NavigatorBar::NavigatorBar(QWidget *parent) : TqoPanel(parent)
{
    setObjectName(QStringLiteral("ShortCuts"));
    setColorScheme(csSilver);
    setFixedHeight(BarHeight);

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("Caption"));
    // Starts at 8 and ends at FirstButtonX - 4, which leaves 4 pixels before the first button.
    m_caption->setGeometry(8, 1, FirstButtonX - 12, BarHeight - 2);
    QFont f = m_caption->font();
    f.setBold(true);
    m_caption->setFont(f);

    First =
        makeButton(QStringLiteral("First"), NavAction::First, QString(),
                   QStringLiteral("Premier\rRaccourci clavier Ctrl, D"), QStyle::SP_MediaSkipBackward, 24);
    Prior =
        makeButton(QStringLiteral("Prior"), NavAction::Prior, QString(),
                   QStringLiteral("Précédent\rRaccourci clavier Ctrl, P"), QStyle::SP_MediaSeekBackward, 24);
    Next = makeButton(QStringLiteral("Next"), NavAction::Next, QString(),
                      QStringLiteral("Suivant\rRaccourci clavier Ctrl, N"), QStyle::SP_MediaSeekForward, 24);
    Last = makeButton(QStringLiteral("Last"), NavAction::Last, QString(),
                      QStringLiteral("Dernier\rRaccourci clavier Ctrl, L"), QStyle::SP_MediaSkipForward, 24);
    InsertData = makeButton(QStringLiteral("InsertData"), NavAction::Insert, QStringLiteral("Nouveau"),
                            QStringLiteral("Raccourci clavier Ctrl, +"), QStyle::SP_FileIcon, 76);
    DeleteData = makeButton(QStringLiteral("DeleteData"), NavAction::Delete, QStringLiteral("Supprimer"),
                            QStringLiteral("Raccourci clavier Ctrl, -"), QStyle::SP_TrashIcon, 84);
    EditData = makeButton(QStringLiteral("EditData"), NavAction::Edit, QStringLiteral("Modifier"), QString(),
                          QStyle::SP_FileDialogDetailedView, 76);
    PostData = makeButton(QStringLiteral("PostData"), NavAction::Post, QStringLiteral("Valider"),
                          QStringLiteral("Raccourci clavier Ctrl, E"), QStyle::SP_DialogApplyButton, 72);
    CancelData =
        makeButton(QStringLiteral("CancelData"), NavAction::Cancel, QStringLiteral("Annuler"),
                   QStringLiteral("Raccourci clavier Ctrl, Alt, Z"), QStyle::SP_DialogCancelButton, 74);
    qoFind = makeButton(QStringLiteral("qoFind"), NavAction::Search, QString(),
                        QStringLiteral("Rechercher\rRaccourci clavier  Ctrl, F"),
                        QStyle::SP_FileDialogContentsView, 24);
    FilterData = makeButton(QStringLiteral("FilterData"), NavAction::Filter, QString(),
                            QStringLiteral("Filtrer (F12)"), QStyle::SP_FileDialogListView, 24);
    qoAccept = makeButton(QStringLiteral("qoAccept"), NavAction::Accept, QStringLiteral("Affecter"),
                          QStringLiteral("Affecter\r\nF10"), QStyle::SP_DialogOkButton, 76);
    Imprimer = makeButton(QStringLiteral("Imprimer"), NavAction::Print, QStringLiteral("Imprimer"),
                          QStringLiteral("F11"), QStyle::SP_DriveFDIcon, 78);
    navOptions = makeButton(QStringLiteral("navOptions"), NavAction::Options, QString(),
                            QStringLiteral("Options de la page\rRaccourci : Ctrl, \"O\""),
                            QStyle::SP_FileDialogInfoView, 24);

    // The tag -1 keeps these four out of the action numbers. LeftArrow starts in its captioned
    // form, without a picture; placeRightButtons switches it between the two forms.
    LeftArrow = makeButton(QStringLiteral("LeftArrow"), -1, QStringLiteral("Précédent"), QString(), -1, 80);
    RightArrow =
        makeButton(QStringLiteral("RightArrow"), -1, QString(), QString(), QStyle::SP_ArrowRight, 16);
    CloseBtn = makeButton(QStringLiteral("CloseBtn"), -1, QString(),
                          QStringLiteral("Ferme cette fenêtre\rRaccourci clavier - Ctrl, F6"),
                          QStyle::SP_TitleBarCloseButton, 22);
    CloseBtn->setColorScheme(csCustom);
    ToutFermer = makeButton(QStringLiteral("ToutFermer"), -1, QString(),
                            QStringLiteral("Ferme toutes les fenêtres"), QStyle::SP_DialogCloseButton, 22);
    connect(LeftArrow, &TqoSpeedButton::clicked, this, &NavigatorBar::previousWindow);
    connect(RightArrow, &TqoSpeedButton::clicked, this, &NavigatorBar::nextWindow);
    connect(CloseBtn, &TqoSpeedButton::clicked, this, &NavigatorBar::closeWindow);
    connect(ToutFermer, &TqoSpeedButton::clicked, this, &NavigatorBar::closeAllWindows);

    InfoPanel = new QLabel(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The order here does not set the positions, which come from the list in LayoutButtons. A
    // button missing here would emit no actionClicked and could not be found by ButtonOf.
    m_navButtons = {First,    Prior,      Next,   Last,       InsertData, DeleteData, EditData,
                    PostData, CancelData, qoFind, FilterData, qoAccept,   navOptions, Imprimer};
    for (TqoSpeedButton *b : m_navButtons) {
        const int tag = b->property("Tag").toInt();
        connect(b, &TqoSpeedButton::clicked, this, [this, tag] { emit actionClicked(tag); });
    }
    // Needs all the buttons and InfoPanel to exist, since it places them too. The empty sets hide
    // every action button, and DisableButtons then clears the memory, so the first call from
    // outside is carried out whatever its sets are.
    LayoutButtons(0, 0);
    DisableButtons();
}

TqoSpeedButton *NavigatorBar::makeButton(const QString &name, int tag, const QString &caption,
                                         const QString &hint, int iconKind, int width)
{
    auto *b = new TqoSpeedButton(caption, this);
    b->setObjectName(name);
    b->setColorScheme(csTransparentSky);
    b->setFlat(true);
    b->setPicture(standardPicture(iconKind));
    // The pair is replaced first: "Affecter\r\nF10" would otherwise get two line breaks instead of
    // one.
    b->setToolTip(QString(hint)
                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                      .replace(QLatin1Char('\r'), QLatin1Char('\n')));
    if (tag >= 0)
        b->setProperty("Tag", tag);
    // Room for the picture, the spacing and the caption in the bar's font.
    const int needed =
        caption.isEmpty() ? 0 : 16 + 2 * b->Spacing() + b->fontMetrics().horizontalAdvance(caption) + 14;
    // The given width is a minimum. With a spacing of 4, a caption of 60 pixels needs 16 + 8 + 60
    // + 14 = 98 and so overrides a width of 76. The x of 0 is provisional until the layout moves
    // the button.
    b->setGeometry(0, 1, qMax(width, needed), ButtonHeight);
    return b;
}

void NavigatorBar::SetCaption(const QString &caption)
{
    // The text lives in the label alone; the panel's own caption is kept empty.
    m_caption->setText(caption);
    TqoPanel::setCaption(QString());
}

QString NavigatorBar::CaptionText() const
{
    return m_caption->text();
}

// Searches the action buttons only, so a window button is never returned; an action without a
// button gives nullptr.
TqoSpeedButton *NavigatorBar::ButtonOf(int action) const
{
    for (TqoSpeedButton *b : m_navButtons)
        if (b->property("Tag").toInt() == action)
            return b;
    return nullptr;
}

QList<TqoSpeedButton *> NavigatorBar::NavigatorButtons() const
{
    return m_navButtons;
}

void NavigatorBar::LayoutButtons(quint32 visibleBtns, quint32 activeButtons)
{
    // Code that changes a button's visibility or enabled state by itself must also clear
    // m_laidOut, as DisableButtons does; otherwise a call with the same sets returns here and does
    // not restore it.
    if (m_laidOut && visibleBtns == m_laidVisible && activeButtons == m_laidActive)
        return;
    m_laidOut = true;
    m_laidVisible = visibleBtns;
    m_laidActive = activeButtons;
    auto visible = [&](int a) { return (visibleBtns & NavAction::Bit(a)) != 0; };
    auto active = [&](int a) { return (activeButtons & NavAction::Bit(a)) != 0; };

    int x = FirstButtonX;
    const TqoSpeedButton *ordered[] = {First,    Prior,    Next,       Last,   InsertData, DeleteData,
                                       EditData, PostData, CancelData, qoFind, FilterData, qoAccept};
    for (const TqoSpeedButton *cb : ordered) {
        auto *b = const_cast<TqoSpeedButton *>(cb);
        const int a = b->property("Tag").toInt();
        bool enabled = active(a);
        // Delete needs both bits, so a hidden Delete is also disabled. Filter and Accept ignore
        // the active set. The others follow their active bit even while hidden.
        if (a == NavAction::Delete)
            enabled = visible(a) && active(a);
        else if (a == NavAction::Filter || a == NavAction::Accept)
            enabled = true;
        b->setVisible(visible(a));
        b->setEnabled(enabled);
        // A hidden button takes no room. With First, Last and Search shown, each 24 wide, they
        // stand at FirstButtonX, + 24 and + 49, the last one after its extra pixel.
        if (!visible(a))
            continue;
        const bool spaced = (a == NavAction::Search || a == NavAction::Filter || a == NavAction::Accept);
        if (spaced)
            x += 1;
        b->move(x, b->y());
        x += b->width();
    }
    // Options and Print do not look at the active set. Print follows the last shown action
    // directly, while Options is placed from the right edge.
    navOptions->setVisible(visible(NavAction::Options));
    navOptions->setEnabled(true);
    Imprimer->setVisible(visible(NavAction::Print));
    Imprimer->setEnabled(visible(NavAction::Print));
    if (visible(NavAction::Print))
        Imprimer->move(x, Imprimer->y());
    // Has to come last, because it measures how far the shown buttons reach.
    placeRightButtons();
}

void NavigatorBar::DisableButtons()
{
    // Makes the next LayoutButtons run in full even with unchanged sets, which is what enables the
    // buttons again. Search, Filter, Accept and Options keep their state here.
    m_laidOut = false;
    for (TqoSpeedButton *b :
         {Imprimer, First, Prior, Next, Last, InsertData, DeleteData, EditData, PostData, CancelData})
        b->setEnabled(false);
}

void NavigatorBar::resizeEvent(QResizeEvent *event)
{
    TqoPanel::resizeEvent(event);
    placeRightButtons();
}

void NavigatorBar::placeRightButtons()
{
    // Anchored to the right edge, right to left. "Précédent" keeps only its arrow when its
    // caption would run over the window's own buttons (a window with "Affecter" and "Imprimer").
    int leftEnd = 0;
    // isHidden is used because isVisible is false for every child while the bar itself is not
    // shown. Options is left out as it stands on the right side.
    for (TqoSpeedButton *b : m_navButtons)
        if (b != navOptions && !b->isHidden())
            leftEnd = qMax(leftEnd, b->x() + b->width());
    const int fullWidth = 80;
    // Reckons with the full width even when the arrow is short, so the answer does not depend on
    // the current form and cannot flip back and forth. In a bar 800 wide, 800 - 3 - 22 - 22 - 16 -
    // 80 = 657, so the caption stays while the actions end at 652 or less.
    const bool roomy =
        width() - 3 - ToutFermer->width() - CloseBtn->width() - RightArrow->width() - fullWidth > leftEnd + 4;
    // A non-empty caption marks the full form, so the button is touched only when the form
    // changes. The short form moves the lost caption into the tooltip.
    if (roomy != !LeftArrow->Caption().isEmpty()) {
        LeftArrow->setCaption(roomy ? QStringLiteral("Précédent") : QString());
        LeftArrow->setPicture(standardPicture(roomy ? -1 : int(QStyle::SP_ArrowLeft)));
        LeftArrow->setToolTip(roomy ? QString() : QStringLiteral("Précédent"));
        LeftArrow->resize(roomy ? fullWidth : 24, LeftArrow->height());
    }
    // In a bar 800 wide with the full arrow, the left edges are 775, 753, 737 and 657, and Options
    // follows at 657 - 12 - 24 = 621.
    int x = width() - 3;
    for (TqoSpeedButton *b : {ToutFermer, CloseBtn, RightArrow, LeftArrow}) {
        x -= b->width();
        b->move(x, 1);
    }
    x -= 12 + navOptions->width();
    navOptions->move(x, 1);
    const int infoRight = x - 4;
    // At most 360 wide, and cut at FirstButtonX in a narrow bar; the qMax below keeps the width
    // from going negative.
    const int infoLeft = qMax(FirstButtonX, infoRight - 360);
    InfoPanel->setGeometry(infoLeft, 1, qMax(0, infoRight - infoLeft), BarHeight - 2);
    // The panel can overlap the action buttons, so it goes beneath them to leave them visible and
    // clickable.
    InfoPanel->lower();
}
