#include "components/ProGrid.h"
#include "platform/Guard.h"

#include "components/KeptDrawings.h"
#include "components/qoDataLink.h"
#include "components/qoGraphics.h"
#include "components/qoHooks.h"
#include "components/qoSharedDraw.h"
#include "platform/data/DataSetModel.h"

#include <QApplication>
#include <QCache>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace
{
// The platform's menu highlight and highlighted text.
const QColor clMenuHighlight = rgb(0x3399FF);
const QColor clHighlightText = clWhite;

int fontTextHeight(const QFont &f)
{
    return QFontMetrics(f).height();
}

// A row is as high as a single-line edit in the tallest font: the text and three border
// widths each side.
constexpr int EditBorders = 6;

Qt::Alignment horizontal(TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

QColor gridLineColor()
{
    return LightenColor(clSilver, 70);
}

QImage TakePicture(int W, int H, int SheetWidth);

// The record bar is drawn again at every row a list gains (each line the till rings), its thumb
// a little shorter each time. Qt's painter shares any fill taller than about a hundred lines
// among its painting threads, and for a bar a few pixels wide waking them costs more than the
// drawing itself. So the bar without its arrows (the style's groove, a gradient the bar's whole
// length, and the thumb) is drawn once for a bar's size, look and thumb, and copied: a till's
// tickets go through the same thumbs again. The thumb and the copies are drawn a band at a time,
// each band short enough to be filled where it is drawn; the arrows are drawn by the style as
// they always are. The bar so drawn covers its place whole: its parents need not paint under
// it. A style whose bars fade in and out is left to itself.
class RecordBarStyle : public TKeptDrawingsStyle
{
public:
    // A bar's pictures for some sixty thumbs, of a few bars' sizes.
    RecordBarStyle() : TKeptDrawingsStyle(64) {}

    void drawComplexControl(ComplexControl Control, const QStyleOptionComplex *Option, QPainter *Painter,
                            const QWidget *Widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(Option);
        if (Control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarGroove) || !Painter ||
            !Painter->device() || bar->rect.isEmpty() || styleHint(SH_ScrollBar_Transient, Option, Widget)) {
            QProxyStyle::drawComplexControl(Control, Option, Painter, Widget);
            return;
        }
        const QRect r = bar->rect;
        const qreal ratio = Painter->device()->devicePixelRatioF();
        const bool withThumb = bar->subControls & SC_ScrollBarSlider;
        const QRect thumbRect =
            withThumb ? subControlRect(Control, bar, SC_ScrollBarSlider, Widget) : QRect();
        const QString look = QString::number(int(bar->activeSubControls));
        // On the window's colour, which the bar's parents would have painted under it.
        const QColor under = bar->palette.color(QPalette::Window);
        const QPixmap &picture =
            Kept(Look(*bar, ratio,
                      QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(look)
                          .arg(thumbRect.x())
                          .arg(thumbRect.y())
                          .arg(thumbRect.width())
                          .arg(thumbRect.height())),
                 r.size(), ratio, under, [&](QPainter &P) {
                     QStyleOptionSlider only = *bar;
                     only.rect.moveTo(0, 0);
                     only.subControls = SC_ScrollBarGroove;
                     const QPixmap &groove =
                         Kept(Look(*bar, ratio, look), r.size(), ratio, under, [&](QPainter &G) {
                             QProxyStyle::drawComplexControl(Control, &only, &G, Widget);
                         });
                     copyInBands(P, QPoint(0, 0), groove, ratio);
                     // The thumb, as long as the rows shown are few among the list's, a band at
                     // a time too.
                     if (!withThumb)
                         return;
                     QStyleOptionSlider thumb = only;
                     thumb.subControls = SC_ScrollBarSlider;
                     const QRect all(QPoint(0, 0), r.size());
                     const QRect around = thumbRect.translated(-r.topLeft()).adjusted(-2, -2, 2, 2) & all;
                     for (int y = around.top(); y <= around.bottom(); y += band(ratio)) {
                         P.save();
                         P.setClipRect(QRect(0, y, all.width(), qMin(band(ratio), around.bottom() + 1 - y)),
                                       Qt::IntersectClip);
                         QProxyStyle::drawComplexControl(Control, &thumb, &P, Widget);
                         P.restore();
                     }
                 });
        copyInBands(*Painter, r.topLeft(), picture, ratio);
        QStyleOptionSlider rest = *bar;
        rest.subControls &= ~(SC_ScrollBarGroove | SC_ScrollBarSlider);
        QProxyStyle::drawComplexControl(Control, &rest, Painter, Widget);
    }

private:
    // Lines of the screen filled at once: below the count Qt shares among threads (96).
    static constexpr int DeviceLines = 64;
    static int band(qreal Ratio) { return qMax(1, int(DeviceLines / qMax(qreal(1), Ratio))); }
    static void copyInBands(QPainter &P, QPoint At, const QPixmap &Picture, qreal Ratio)
    {
        const QSize size = Picture.deviceIndependentSize().toSize();
        for (int y = 0; y < size.height(); y += band(Ratio)) {
            const QSize part(size.width(), qMin(band(Ratio), size.height() - y));
            P.drawPixmap(QRectF(At + QPoint(0, y), part), Picture,
                         QRectF(QPointF(0, y * Ratio), QSizeF(part) * Ratio));
        }
    }
};

QStyle *RecordBar()
{
    // Kept to the end: the grids' bars may outlive any owner given to it.
    static QStyle *style = new RecordBarStyle;
    return style;
}
} // namespace

// ---- TFieldTitle ---------------------------------------------------------------------------

TFieldTitle::TFieldTitle(TFieldColumn *Column) : FColumn(Column), FFont(Column->Font()) {}

void TFieldTitle::renameField(const QString &caption)
{
    TProGrid *grid = FColumn->GetGrid();
    if (grid && grid->DataLink->Active())
        if (TField *f = FColumn->Field())
            f->setDisplayLabel(caption);
}

void TFieldTitle::setCaption(const QString &c)
{
    if (c == FCaption)
        return;
    FCaption = c;
    renameField(c);
    if (TProGrid *grid = FColumn->GetGrid())
        grid->repaintGrid();
}

void TFieldTitle::setDefaultCaption(const QString &c)
{
    if (c == FDefaultCaption)
        return;
    FDefaultCaption = c;
    renameField(c);
}

void TFieldTitle::setFont(const QFont &f)
{
    FFont = f;
    FParentFont = false;
    if (TProGrid *grid = FColumn->GetGrid())
        grid->repaintGrid();
}

void TFieldTitle::setParentFont(bool v)
{
    FParentFont = v;
    if (v)
        FFont = FColumn->Font();
}

void TFieldTitle::setAlignment(TAlignment a)
{
    FAlignment = a;
    if (TProGrid *grid = FColumn->GetGrid())
        grid->repaintGrid();
}

void TFieldTitle::Assign(const TFieldTitle &Source)
{
    FDefaultCaption = Source.FDefaultCaption;
    FCaption = Source.FCaption;
    FFont = Source.FFont;
    FParentFont = Source.FParentFont;
    FColor = Source.FColor;
    FAlignment = Source.FAlignment;
}

// ---- TFieldColumn --------------------------------------------------------------------------

TFieldColumn::TFieldColumn(TProColumns *Collection) : FCollection(Collection)
{
    if (TProGrid *grid = GetGrid()) {
        FColor = grid->Color();
        FFont = grid->font();
    }
    FTitle = std::make_unique<TFieldTitle>(this);
}

TFieldColumn::~TFieldColumn() = default;

TProGrid *TFieldColumn::GetGrid() const
{
    return FCollection ? FCollection->Grid() : nullptr;
}

int TFieldColumn::Index() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

void TFieldColumn::changed()
{
    if (FCollection)
        FCollection->Changed();
}

TField *TFieldColumn::Field() const
{
    TProGrid *grid = GetGrid();
    TDataSet *ds = grid ? grid->DataLink->DataSet() : nullptr;
    if (!ds) {
        FField = nullptr;
        return nullptr;
    }
    // A field the dataset destroyed (closed, reopened, freed its fields) is never used:
    // the column finds its field again by name.
    if (LiveField(ds, FField) && FField->FieldName().compare(FFieldName, Qt::CaseInsensitive) == 0)
        return FField;
    FField = nullptr;
    if (!FFieldName.isEmpty() && (ds->Active() || ds->FieldCount() > 0))
        FField = ds->FindField(FFieldName);
    return FField;
}

void TFieldColumn::setField(TField *f)
{
    FField = f;
    if (f)
        FFieldName = f->FieldName();
    changed();
}

void TFieldColumn::setFieldName(const QString &name)
{
    FFieldName = name;
    FName = name;
    FField = nullptr;
    Field();
    changed();
}

void TFieldColumn::setWidth(int w)
{
    if (FAutoSize || FAutoWidth)
        return;
    w = qBound(FMinWidth, w, qMax(FMinWidth, FMaxWidth));
    if (w == FWidth)
        return;
    FWidth = w;
    changed();
}

void TFieldColumn::setMinWidth(int w)
{
    FMinWidth = w;
    if (!FAutoSize && FWidth < w) {
        FWidth = w;
        changed();
    }
}

void TFieldColumn::setMaxWidth(int w)
{
    FMaxWidth = w;
    if (!FAutoSize && FWidth > w) {
        FWidth = w;
        changed();
    }
}

void TFieldColumn::setAutoWidth(bool v)
{
    FAutoWidth = v;
    if (v)
        FAutoSize = false;
}

void TFieldColumn::setAutoSize(bool v)
{
    FAutoSize = v;
    if (v) {
        FAutoWidth = false;
    } else {
        FWidth = qBound(FMinWidth, FWidth, qMax(FMinWidth, FMaxWidth));
        changed();
    }
}

void TFieldColumn::setColor(const QColor &c)
{
    FColor = c;
    FParentColor = false;
    changed();
}

void TFieldColumn::setParentColor(bool v)
{
    FParentColor = v;
    ParentColorChanged();
}

void TFieldColumn::ParentColorChanged()
{
    if (FParentColor)
        if (TProGrid *grid = GetGrid()) {
            FColor = grid->Color();
            changed();
        }
}

void TFieldColumn::setFont(const QFont &f)
{
    FFont = f;
    FParentFont = false;
    changed();
}

void TFieldColumn::setParentFont(bool v)
{
    FParentFont = v;
    ParentFontChanged();
}

void TFieldColumn::ParentFontChanged()
{
    if (FParentFont)
        if (TProGrid *grid = GetGrid()) {
            FFont = grid->font();
            changed();
        }
}

void TFieldColumn::setCursor(int c)
{
    FCursor = c;
    if (TProGrid *grid = GetGrid())
        grid->updateCursor();
}

void TFieldColumn::setControl(QWidget *c)
{
    if (c == FControl)
        return;
    if (c && FCollection)
        for (int i = 0; i < FCollection->Count(); ++i)
            if (FCollection->GetItem(i) != this && FCollection->GetItem(i)->FControl == c)
                FCollection->GetItem(i)->FControl = nullptr;
    FControl = c;
    if (c)
        if (TProGrid *grid = GetGrid())
            c->setParent(grid->viewport());
}

QString TFieldColumn::DisplayName() const
{
    if (!FName.isEmpty())
        return FName;
    if (!FText.isEmpty())
        return FText;
    return QStringLiteral("TFieldColumn");
}

void TFieldColumn::Assign(const TFieldColumn &Source)
{
    if (&Source == this)
        return;
    // The title stays this column's own: its settings are copied, never the object.
    FTitle->Assign(*Source.FTitle);
    FText = Source.FText;
    FAutoSize = Source.FAutoSize;
    FAutoWidth = Source.FAutoWidth;
    FMinWidth = Source.FMinWidth;
    FMaxWidth = Source.FMaxWidth;
    FWidth = Source.FWidth;
    FFont = Source.FFont;
    FParentFont = Source.FParentFont;
    FColor = Source.FColor;
    FParentColor = Source.FParentColor;
    FCursor = Source.FCursor;
    FVisible = Source.FVisible;
    FTag = Source.FTag;
    FHint = Source.FHint;
    FSizeable = Source.FSizeable;
    FReadOnly = Source.FReadOnly;
    FImageIndex = Source.FImageIndex;
    FPopupMenu = Source.FPopupMenu;
    OnClick = Source.OnClick;
    OnDblClick = Source.OnDblClick;
    changed();
}

// ---- TProColumns ---------------------------------------------------------------------------

TProColumns::TProColumns(TProGrid *Grid) : FGrid(Grid) {}

TProColumns::~TProColumns() = default;

TFieldColumn *TProColumns::Add()
{
    FItems.push_back(std::make_unique<TFieldColumn>(this));
    Changed();
    return FItems.back().get();
}

TFieldColumn *TProColumns::GetByName(const QString &Name) const
{
    for (const auto &c : FItems)
        if (c->Name() == Name)
            return c.get();
    return nullptr;
}

void TProColumns::Delete(int i)
{
    FItems.erase(FItems.begin() + i);
    Changed();
}

void TProColumns::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

int TProColumns::IndexOf(const TFieldColumn *c) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == c)
            return int(i);
    return -1;
}

void TProColumns::Assign(const TProColumns &Source)
{
    if (&Source == this)
        return;
    FItems.clear();
    for (const auto &src : Source.FItems) {
        FItems.push_back(std::make_unique<TFieldColumn>(this));
        TFieldColumn *c = FItems.back().get();
        c->setFieldName(src->FieldName());
        c->setName(src->Name());
        c->Assign(*src);
    }
    Changed();
}

void TProColumns::Changed()
{
    if (FGrid) {
        FGrid->UpdateScrollBar();
        FGrid->repaintGrid();
    }
}

// ---- TProGridDLink -------------------------------------------------------------------------

TProGridDLink::TProGridDLink(TProGrid *sControl) : FControl(sControl)
{
    VisualControl = true;
}

TProGridDLink::~TProGridDLink()
{
    FControl = nullptr;
}

void TProGridDLink::DataEvent(TDataEvent event, qintptr info)
{
    TDataLink::DataEvent(event, info);
    // These ask the controls for what is typed in them before a post or a move: the records are
    // as they were, and the change that may follow sends its own event.
    if (event == deCheckBrowseMode || event == deUpdateRecord || event == deFocusControl)
        return;
    if (FControl)
        FControl->dataEvent();
}

void TProGridDLink::ActiveChanged()
{
    if (FControl)
        FControl->dataEvent();
}

void TProGridDLink::EditingChanged()
{
    if (FControl)
        FControl->stateChanged();
}

// ---- TProGrid ------------------------------------------------------------------------------

const QImage &TProGrid::PictureDown()
{
    static const QImage p = LoadResourcePicture(QStringLiteral("GRID_DOWN"));
    return p;
}

const QImage &TProGrid::PictureNew()
{
    static const QImage p = LoadResourcePicture(QStringLiteral("GRID_NEW"));
    return p;
}

const QImage &TProGrid::PictureEdit()
{
    static const QImage p = LoadResourcePicture(QStringLiteral("GRID_EDIT"));
    return p;
}

const QImage &TProGrid::PictureOk()
{
    static const QImage p = LoadResourcePicture(QStringLiteral("GRID_OK"));
    return p;
}

TProGrid::TProGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    resize(320, 120);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    DataLink = std::make_unique<TProGridDLink>(this);
    DataLink->setBufferCount(qMax(1, FRowCount));
    FTitleFont = font();
    FColumns = std::make_unique<TProColumns>(this);
    FModel = std::make_unique<TDataSetTableModel>();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area lays its scroll bars out again after each change of their range, to show
    // or hide those left to it; the grid shows or hides them itself (UpdateScrollBar). That
    // layout raises both bars, which repaints them and what lies under them: a line added to
    // a list would repaint the horizontal bar for nothing.
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()})
        disconnect(bar, SIGNAL(rangeChanged(int, int)), this, SLOT(_q_showOrHideScrollBars()));
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { Guarded([&] { verticalAction(action); }); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { Guarded([&] { thumbReleased(); }); });
    verticalScrollBar()->setTracking(false);
    verticalScrollBar()->setStyle(RecordBar());
    if (!RecordBar()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, verticalScrollBar()))
        verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
    updateCursor();
    UpdateScrollBar();
}

TProGrid::~TProGrid()
{
    DataLink.reset();
    FModel.reset();
    FColumns.reset();
}

TDataSource *TProGrid::DataSource() const
{
    return DataLink->DataSource();
}

void TProGrid::setDataSource(TDataSource *ds)
{
    DataLink->setDataSource(ds);
    FModel->setDataSource(ds);
    dataEvent();
}

void TProGrid::setColumns(const TProColumns &c)
{
    FColumns->Assign(c);
}

#define PROGRID_SETTER(Name, Type, member)                                                                   \
    void TProGrid::set##Name(Type v)                                                                         \
    {                                                                                                        \
        member = v;                                                                                          \
        repaintGrid();                                                                                       \
    }
PROGRID_SETTER(TitleStartColor, const QColor &, FTitleStartColor)
PROGRID_SETTER(TitleEndColor, const QColor &, FTitleEndColor)
PROGRID_SETTER(ShowMenu, bool, FShowMenu)
PROGRID_SETTER(RowSelect, bool, FRowSelect)
PROGRID_SETTER(WordWrap, bool, FWordWrap)
PROGRID_SETTER(ShowDefaultCaption, bool, FShowDefaultCaption)
PROGRID_SETTER(DefaultCaptionPosition, TCaptionPosition, FDefaultCaptionPosition)
PROGRID_SETTER(ShowFirstLine, bool, FShowFirstLine)
PROGRID_SETTER(ShowDelete, bool, FShowDelete)
PROGRID_SETTER(TitleFont, const QFont &, FTitleFont)
#undef PROGRID_SETTER

void TProGrid::setShowTitle(bool v)
{
    FShowTitle = v;
    dataEvent();
}

void TProGrid::setTitleHeight(int h)
{
    FTitleHeight = qMax(0, h);
    dataEvent();
}

void TProGrid::setShowIndicator(bool v)
{
    FShowIndicator = v;
    UpdateScrollBar();
    repaintGrid();
}

void TProGrid::setActiveRowLines(int n)
{
    if (n < 1)
        return;
    FActiveRowLines = n;
    dataEvent();
}

void TProGrid::setGridCursor(int c)
{
    FCursor = c;
    updateCursor();
}

void TProGrid::setColor(const QColor &c)
{
    FColor = c;
    for (int i = 0; i < FColumns->Count(); ++i)
        FColumns->GetItem(i)->ParentColorChanged();
    repaintGrid();
}

void TProGrid::setSelectedIndex(int i)
{
    FSelectedIndex = i;
    repaintGrid();
}

TFieldColumn *TProGrid::AddColumn()
{
    TFieldColumn *c = FColumns->Add();
    repaintGrid();
    return c;
}

int TProGrid::ColumnIndex(const QString &FieldName) const
{
    for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->GetItem(i)->FieldName().toUpper() == FieldName.toUpper())
            return i;
    return -1;
}

void TProGrid::DeleteColumn(const QString &FieldName)
{
    for (int i = FColumns->Count() - 1; i >= 0; --i)
        if (FColumns->GetItem(i)->FieldName().toUpper() == FieldName.toUpper()) {
            FColumns->Delete(i);
            if (i < FSelectedIndex)
                --FSelectedIndex;
        }
    repaintGrid();
}

void TProGrid::SelectNextIndex()
{
    if (FSelectedIndex + 1 < FColumns->Count())
        setSelectedIndex(FSelectedIndex + 1);
}

void TProGrid::SelectPriorIndex()
{
    if (FSelectedIndex - 1 >= 0)
        setSelectedIndex(FSelectedIndex - 1);
}

bool TProGrid::DoHint()
{
    if (OnHint)
        OnHint(this);
    return bool(OnHint);
}

// Font metrics are built anew for each font asked: the tallest text is kept while the grid's
// and its columns' fonts stay the same, since every change of the list asks for it.
int TProGrid::textHeight() const
{
    const int n = FColumns->Count();
    bool same = FHeightFonts.size() == size_t(n) + 1 && FHeightFonts[0] == font();
    for (int i = 0; same && i < n; ++i)
        same = FHeightFonts[size_t(i) + 1] == FColumns->GetItem(i)->Font();
    if (!same) {
        FHeightFonts.assign(1, font());
        FTextHeight = fontTextHeight(font());
        for (int i = 0; i < n; ++i) {
            FHeightFonts.push_back(FColumns->GetItem(i)->Font());
            FTextHeight = qMax(FTextHeight, fontTextHeight(FHeightFonts.back()));
        }
    }
    return FTextHeight;
}

int TProGrid::RowHeight() const
{
    return EditBorders + textHeight();
}

int TProGrid::CurrentRowHeight() const
{
    return FActiveRowLines * qMax(RowHeight(), textHeight());
}

int TProGrid::ColumnLeft(int i) const
{
    int x = IndicatorWidth();
    for (int j = 0; j < i && j < FColumns->Count(); ++j)
        x += FColumns->GetItem(j)->Width();
    return x;
}

int TProGrid::ColumnAt(int x) const
{
    int left = IndicatorWidth();
    for (int j = 0; j < FColumns->Count(); ++j) {
        const int right = left + FColumns->GetItem(j)->Width();
        if (x >= left && x < right)
            return j;
        left = right;
    }
    return -1;
}

void TProGrid::recountRows()
{
    // The rows the grid has room for, whether its dataset is open or being opened again: a
    // calculation that reads the rows shown together finds them while the list is reopened.
    const int rh = RowHeight();
    const int th = textHeight();
    const int cur = FActiveRowLines == 1 ? rh : rh + th * (FActiveRowLines - 1);
    const int n = qMax(0, (HHeight - PaintedTitleHeight() + rh - cur) / rh);
    if (n != FRowCount) {
        FRowCount = n;
        DataLink->setBufferCount(qMax(1, n));
    }
}

void TProGrid::setScrollBarPolicies(std::optional<Qt::ScrollBarPolicy> Vertical,
                                    std::optional<Qt::ScrollBarPolicy> Horizontal)
{
    // Setting a policy lays the scroll bars out again and raises both, which repaints them
    // (and what lies under them) even when nothing changed: only a change is set.
    if (Vertical && *Vertical != verticalScrollBarPolicy())
        setVerticalScrollBarPolicy(*Vertical);
    if (Horizontal && *Horizontal != horizontalScrollBarPolicy())
        setHorizontalScrollBarPolicy(*Horizontal);
}

void TProGrid::setKeepsVerticalBar(bool v)
{
    if (FKeepsVerticalBar == v)
        return;
    FKeepsVerticalBar = v;
    UpdateScrollBar();
}

void TProGrid::UpdateScrollBar()
{
    if (FSettingScroll)
        return;
    FSettingScroll = true;
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    TDataSet *ds = DataLink->DataSet();
    if (DataLink->Active() && ds) {
        const int count = ds->RecordCount() + (ds->State() == dsInsert ? 1 : 0);
        if (!ds->IsFetchComplete())
            ds->AnticipateLast(); // the thumb may be dragged to the bottom
        setScrollBarPolicies(count > 1 || FKeepsVerticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff,
                             std::nullopt);
        v->setRange(1, qMax(1, count));
        v->setPageStep(qMax(1, FRowCount));
        const int recNo = ds->insertRow() >= 0 ? ds->insertRow() + 1 : ds->RecNo();
        v->setSliderPosition(qMax(1, recNo));
        v->setValue(qMax(1, recNo));
        HHeight = viewport()->height();
        WWidth = viewport()->width();
        int fit = 0, x = IndicatorWidth();
        for (int i = 0; i < FColumns->Count(); ++i) {
            x += FColumns->GetItem(i)->Width();
            if (x <= WWidth)
                ++fit;
        }
        const int beyond = FColumns->Count() - fit;
        setScrollBarPolicies(std::nullopt, beyond > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        h->setRange(0, qMax(0, beyond));
    } else {
        setScrollBarPolicies(FKeepsVerticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff,
                             Qt::ScrollBarAlwaysOff);
        v->setRange(0, 0);
        h->setRange(0, 0);
    }
    HHeight = viewport()->height();
    WWidth = viewport()->width();
    FSettingScroll = false;
}

void TProGrid::stateChanged()
{
    // A dataset whose controls are held (a post and the re-read that follows it) changes state
    // several times before it settles, and says so when it does if anything else changed: the
    // grid looks once, after the code that held it, in case nothing did.
    TDataSet *ds = DataLink->DataSet();
    if (!ds || !ds->ControlsDisabled()) {
        dataEvent();
        return;
    }
    lookOnceIdle();
}

void TProGrid::dataEvent()
{
    // A dataset closed and opened again by one piece of code (a ticket given its code reads its
    // lines anew) is looked at once that code is over, at rest again: its scroll bars are not
    // laid out for an empty grid in between, and only the rows that show something else are
    // painted again. Still not at rest then, it is looked at as it is.
    if (!dataSetAtRest() && !OnDraw && !FShownLook.isEmpty()) {
        lookOnceIdle();
        return;
    }
    lookAtData();
}

void TProGrid::lookOnceIdle()
{
    if (FLookDue)
        return;
    FLookDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FLookDue)
                lookAtData();
        },
        Qt::QueuedConnection);
}

bool TProGrid::dataSetAtRest() const
{
    TDataSet *ds = DataLink->DataSet();
    return DataLink->Active() && ds &&
           (ds->State() == dsBrowse || ds->State() == dsEdit || ds->State() == dsInsert);
}

void TProGrid::lookAtData()
{
    FLookDue = false;
    HHeight = viewport()->height();
    recountRows();
    UpdateScrollBar();
    recountRows();
    if (!Moving)
        repaintChangedRows();
}

void TProGrid::repaintGrid()
{
    FMoved = QRegion();
    viewport()->update();
}

std::vector<TProGrid::VisibleRow> TProGrid::visibleRows() const
{
    std::vector<VisibleRow> rows;
    TDataSet *ds = DataLink->DataSet();
    if (!ds || !DataLink->Active())
        return rows;
    const int count = ds->RecordCount();
    const int ins = ds->insertRow();
    const int total = ins >= 0 ? count + 1 : count;
    const int cur = ins >= 0 ? ins : ds->currentRow();
    if (total == 0 || cur < 0) {
        rows.push_back({-1, true});
        return rows;
    }
    const int n = qMax(1, FRowCount);
    int first = DataLink->FirstRecord();
    if (cur < first)
        first = cur;
    if (cur >= first + n)
        first = cur - n + 1;
    if (first + n > total)
        first = qMax(0, total - n);
    for (int v = first; v < total && v < first + n; ++v) {
        int viewRow = v;
        if (ins >= 0)
            viewRow = v < ins ? v : (v == ins ? -1 : v - 1);
        rows.push_back({viewRow, v == cur});
    }
    return rows;
}

namespace
{
// The outline a one-pixel pen draws around Rect (its right and bottom edges at Rect's width
// and height), as four fills: stroking the rectangle costs ten times as much for the same
// pixels, once for every cell of every paint.
void outline(QPainter &p, int x, int y, int w, int h, const QColor &color)
{
    p.fillRect(x, y, w + 1, 1, color);
    p.fillRect(x, y + h, w + 1, 1, color);
    if (h > 1) {
        p.fillRect(x, y + 1, 1, h - 1, color);
        p.fillRect(x + w, y + 1, 1, h - 1, color);
    }
}

QString colorKey(const QColor &c)
{
    return QString::number(c.rgba(), 16);
}

// The cell texts as last painted, by text, size, colours and font, shared by every grid: a list
// opened again, or another window's grid, shows the same dates, names and titles, which are
// copied instead of laid out again (at most two of the largest viewports of pixels).
QCache<QString, QImage> &CellPictures()
{
    static QCache<QString, QImage> pictures;
    return pictures;
}

// The memory of the viewport's pictures of the grids closed, kept for the next grids: a list
// window is built afresh at each opening, and the system hands a new picture of a whole screen
// its memory page by page as it is first painted, which costs more than the painting itself.
// A grid's picture is a view on such a sheet, at least its size (as wide as the screen, so that
// a scroll bar come or gone keeps it); the sheet comes back here when the last copy of the
// picture goes. Never freed: a grid may outlive the program's statics.
std::vector<QImage> &SpareSheets()
{
    static auto *spare = new std::vector<QImage>;
    return *spare;
}

void LeaveSheet(QImage &&sheet)
{
    std::vector<QImage> &spare = SpareSheets();
    // A list and the window it opens, each with two grids, are closed one after the other.
    if (spare.size() == 4)
        spare.erase(spare.begin());
    spare.push_back(std::move(sheet));
}

int SheetsReady(QSize Size)
{
    int n = 0;
    for (const QImage &sheet : SpareSheets())
        n += sheet.width() >= Size.width() && sheet.height() >= Size.height() ? 1 : 0;
    return n;
}

QImage TakePicture(int W, int H, int SheetWidth)
{
    std::vector<QImage> &spare = SpareSheets();
    auto best = spare.end();
    for (auto it = spare.begin(); it != spare.end(); ++it)
        if (it->width() >= W && it->height() >= H &&
            (best == spare.end() ||
             qint64(it->width()) * it->height() < qint64(best->width()) * best->height()))
            best = it;
    auto *sheet = new QImage;
    if (best != spare.end()) {
        *sheet = std::move(*best);
        spare.erase(best);
    } else {
        *sheet = QImage(qMax(W, SheetWidth), H, QImage::Format_RGB32);
    }
    return QImage(
        sheet->bits(), W, H, sheet->bytesPerLine(), QImage::Format_RGB32,
        [](void *kept) {
            auto *left = static_cast<QImage *>(kept);
            LeaveSheet(std::move(*left));
            delete left;
        },
        sheet);
}
} // namespace

void TProGrid::paintBackdrop(QPainter &p, int W, int H, const std::vector<QString> &Captions, bool Titles,
                             int Below)
{
    const QColor line = gridLineColor();
    const int ind = IndicatorWidth();
    const int tH = PaintedTitleHeight();
    // The columns fill their own width: only what lies beside them takes the grid's colour.
    int right = ind;
    bool opaque = FColumns->Count() > 0;
    for (int j = 0; j < FColumns->Count(); ++j) {
        right += FColumns->GetItem(j)->Width() + (j == 0 ? 1 : 0);
        opaque = opaque && FColumns->GetItem(j)->Color().alpha() == 255;
    }
    if (!opaque) {
        p.fillRect(0, 0, W, H, FColor);
    } else {
        if (ind > 0)
            p.fillRect(0, 0, ind, H, FColor);
        if (right < W)
            p.fillRect(right, 0, W - right, H, FColor);
    }
    outline(p, 0, 0, W - 1, H - 1, line);
    p.setFont(font());
    if (ind == 14) {
        if (Titles)
            FillVerticalGradient(p, QRect(QPoint(1, 1), QPoint(13, tH - 2)), FTitleStartColor,
                                 FTitleEndColor);
        p.setPen(line);
        p.drawLine(14, 0, 14, H);
    }
    int x = ind;
    for (int j = 0; j < FColumns->Count(); ++j) {
        TFieldColumn *c = FColumns->GetItem(j);
        const int w = c->Width();
        if (Below < H)
            p.fillRect(x, Below, w + 1, H - Below, c->Color());
        outline(p, x, 0, w, H - 1, line);
        if (Titles) {
            FillVerticalGradient(p, QRect(x + 1, 0, w - 1, tH - 1), FTitleStartColor, FTitleEndColor);
            outline(p, x, 0, w, tH - 1, line);
            p.setFont(c->Title()->Font());
            p.setPen(c->Title()->Font().bold() ? clBlack : palette().color(QPalette::WindowText));
            const QRect r(x + 4, 0, qMax(0, w - 8), tH);
            const QString shown = p.fontMetrics().elidedText(Captions[size_t(j)], Qt::ElideRight, r.width());
            p.drawText(r, int(horizontal(c->Title()->Alignment()) | Qt::AlignVCenter | Qt::TextSingleLine),
                       shown);
        }
        x += w;
    }
    if (Titles && FShowMenu && FShowTitle && FShowIndicator) {
        const QImage &pic = PictureDown();
        p.drawImage((14 - pic.width()) / 2, (FTitleHeight - pic.height()) / 2, pic);
    }
}

std::vector<TProGrid::ShownRow> TProGrid::rowsToShow(int W, const std::vector<TField *> &Fields,
                                                     std::vector<QStringList> *Texts, const QRegion *Within)
{
    std::vector<ShownRow> shown;
    TDataSet *ds = DataLink->DataSet();
    if (!DataLink->Active() || !ds)
        return shown;
    const int rh = RowHeight();
    const int th = qMax(textHeight(), rh);
    std::vector<int> modelColumns(Fields.size(), -2);
    const std::vector<VisibleRow> rows = visibleRows();
    int y = PaintedTitleHeight();
    NowDrawing = true;
    for (const VisibleRow &row : rows) {
        ds->setDisplayRow(row.current ? -1 : row.viewRow);
        const int top = y - 1;
        y += row.current ? FActiveRowLines * th : rh;
        ShownRow r;
        r.row = row;
        // A row paints from its top line to its bottom one, which the next row paints over.
        r.band = QRect(0, top, W, y - top + 1);
        if (Within && !Within->intersects(r.band)) {
            shown.push_back(r);
            if (Texts)
                Texts->push_back({});
            continue;
        }
        const TDataSetState s = ds->State();
        QString key = QStringLiteral("%1 %2").arg(row.current).arg(row.current ? int(s) : -1);
        QStringList texts;
        for (size_t j = 0; j < Fields.size(); ++j) {
            TField *f = Fields[j];
            QString text;
            if (f) {
                try {
                    int &mc = modelColumns[j];
                    if (mc == -2)
                        mc = FModel->columnOf(f->FieldName());
                    if (row.viewRow >= 0 && mc >= 0 && row.viewRow < FModel->rowCount())
                        text = FModel->data(FModel->index(row.viewRow, mc)).toString();
                    else
                        text = f->DisplayText();
                } catch (const std::exception &) {
                }
            }
            key += u'\x1f' + text;
            texts << text;
        }
        r.key = key;
        shown.push_back(r);
        if (Texts)
            Texts->push_back(texts);
    }
    ds->setDisplayRow(-1);
    NowDrawing = false;
    return shown;
}

QString TProGrid::lookKey(int W, int H, std::vector<TField *> &Fields, std::vector<QString> &Captions) const
{
    const int nCols = FColumns->Count();
    Fields.assign(size_t(nCols), nullptr);
    Captions.assign(size_t(nCols), QString());
    for (int j = 0; j < nCols; ++j) {
        TFieldColumn *c = FColumns->GetItem(j);
        Captions[size_t(j)] = c->Title()->Caption();
        if (DataLink->DataSource() && !c->FieldName().isEmpty()) {
            Fields[size_t(j)] = c->Field();
            if (Captions[size_t(j)].isEmpty() && Fields[size_t(j)])
                Captions[size_t(j)] = Fields[size_t(j)]->DisplayLabel();
        }
    }
    QString key = QStringLiteral("%1 %2 %3 %4 %5 ")
                      .arg(W)
                      .arg(H)
                      .arg(PaintedTitleHeight())
                      .arg(IndicatorWidth())
                      .arg(FShowMenu && FShowTitle);
    key += colorKey(FTitleStartColor) + u' ' + colorKey(FTitleEndColor) + u' ' + colorKey(FColor) + u' ' +
           colorKey(palette().color(QPalette::WindowText)) + u' ' + font().key();
    for (int j = 0; j < nCols; ++j) {
        TFieldColumn *c = FColumns->GetItem(j);
        key += u'\x1f' + QString::number(c->Width()) + u' ' + colorKey(c->Color()) + u' ' +
               QString::number(int(c->Title()->Alignment())) + u' ' + c->Title()->Font().key() + u' ' +
               Captions[size_t(j)];
    }
    return key;
}

void TProGrid::PrepareSheets(QSize Size, int Count)
{
    for (int i = SheetsReady(Size); i < Count && !Size.isEmpty(); ++i) {
        QImage sheet(Size, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        LeaveSheet(std::move(sheet));
    }
}

void TProGrid::PaintTo(QImage &bmp)
{
    paintRegion(bmp, QRegion(), false);
}

QString TProGrid::rowsLook(const QString &TitleKey, const std::vector<TField *> &Fields) const
{
    const int rh = RowHeight();
    QString look = TitleKey + QStringLiteral("\x1e%1 %2 %3 %4 %5 %6 %7")
                                  .arg(rh)
                                  .arg(qMax(textHeight(), rh))
                                  .arg(FActiveRowLines)
                                  .arg(FSelectedIndex)
                                  .arg(FRowSelect)
                                  .arg(bool(OnDraw))
                                  .arg(colorKey(palette().color(QPalette::Text)));
    for (TField *f : Fields)
        look +=
            f ? QStringLiteral(" %1:%2").arg(f->FieldName()).arg(int(f->Alignment())) : QStringLiteral(" -");
    return look;
}

void TProGrid::paintRegion(QImage &bmp, const QRegion &Only, bool Shown)
{
    const int W = qMax(1, viewport()->width()), H = qMax(1, viewport()->height());
    HHeight = viewport()->height();
    WWidth = viewport()->width();
    recountRows();
    bool whole = Only.isEmpty() || (QRegion(0, 0, W, H) - Only).isEmpty();
    if (bmp.size() != QSize(W, H) || bmp.format() != QImage::Format_RGB32) {
        // The picture left is given back first, for the new one to be taken from its sheet.
        bmp = QImage();
        bmp = TakePicture(W, H, screen() ? screen()->geometry().width() : W);
        whole = true;
    }
    const QColor line = gridLineColor();
    const int ind = IndicatorWidth();
    const int tH = PaintedTitleHeight();

    TDataSet *ds = DataLink->DataSet();
    std::vector<TField *> fields;
    std::vector<QString> captions;
    const QString titleKey = lookKey(W, H, fields, captions);
    const int nCols = int(fields.size());
    // The title row is drawn again only when something it shows changed; the paints of a
    // list that moves or grows copy it.
    if (tH != 0 && titleKey != FTitleKey) {
        FTitlePicture = QImage(W, tH, QImage::Format_RGB32);
        FTitlePicture.fill(Qt::transparent);
        QPainter t(&FTitlePicture);
        paintBackdrop(t, W, H, captions, true);
        FTitleKey = titleKey;
    }
    // What else every row's picture depends on: a change of it paints them all.
    const QColor textColor = palette().color(QPalette::Text);
    const QString look = rowsLook(titleKey, fields);
    // Only part of the viewport is shown again: a change of the look paints the whole picture,
    // and what the viewport shows elsewhere is then no longer known.
    const bool lookChanged = look != FShownLook;
    const bool shownWhole = whole;
    if (lookChanged)
        whole = true;
    const QRegion region = whole ? QRegion(0, 0, W, H) : Only;

    // Rows outside what is painted again are neither read nor remembered (their texts are
    // those of a line a till rings, every row of the ticket, at each line).
    std::vector<QStringList> texts;
    const std::vector<ShownRow> rows = rowsToShow(W, fields, &texts, &region);
    // Every column of a row is filled, in an opaque colour, from the row's top line to its
    // bottom one: the columns' colour under the rows would be painted over at once, a whole
    // viewport of pixels at every opening of a list.
    int below = 0;
    if (DataLink->Active() && ds && !rows.empty() &&
        std::all_of(fields.begin(), fields.end(), [](const TField *f) { return f != nullptr; })) {
        bool opaque = true;
        for (int j = 0; j < nCols; ++j)
            opaque = opaque && FColumns->GetItem(j)->Color().alpha() == 255;
        if (opaque)
            below = qBound(0, rows.back().band.bottom() + 1, H);
    }

    QPainter p(&bmp);
    if (!whole)
        p.setClipRegion(region);
    paintBackdrop(p, W, H, captions, false, below);
    if (tH != 0)
        p.drawImage(0, 0, FTitlePicture);

    const QColor selectedCell = LightenColor(rgb(0xFF0000), 70);
    // The texts of the cells are laid out once: a cell whose text, colours and size were
    // painted before is copied from that picture (its background is the cell's plain colour,
    // which an OnDraw handler may change: the grid then draws each text itself).
    const bool cellPictures = !OnDraw;
    const QString fontKey = font().key();
    QCache<QString, QImage> &pictures = CellPictures();
    pictures.setMaxCost(qMax(pictures.maxCost(), 2 * W * H));
    if (DataLink->Active() && ds) {
        NowDrawing = true;
        for (size_t i = 0; i < rows.size(); ++i) {
            const ShownRow &shown = rows[i];
            // Rows outside what is painted again are left as they are.
            if (!whole && !region.intersects(shown.band))
                continue;
            const VisibleRow &row = shown.row;
            // The row's record is the one the fields read while it is painted, so that an
            // OnDraw handler sees the values of the cell it paints.
            ds->setDisplayRow(row.current ? -1 : row.viewRow);
            const int top = shown.band.top();
            const int y = shown.band.bottom();
            ActiveRecordSelected = row.current;
            QColor rowText = textColor;
            if (row.current) {
                p.fillRect(0, top, ind, y - top, clMenuHighlight);
                outline(p, 0, top, ind, y - top, line);
                rowText = clHighlightText;
                const TDataSetState s = ds->State();
                const QImage *pic = s == dsEdit     ? &PictureEdit()
                                    : s == dsInsert ? &PictureNew()
                                    : s == dsBrowse ? &PictureOk()
                                                    : nullptr;
                if (pic && !pic->isNull())
                    p.drawImage((ind - pic->width()) / 2, (top + y - pic->height()) / 2, *pic);
            }
            int x = ind;
            for (int j = 0; j < nCols; ++j) {
                TFieldColumn *c = FColumns->GetItem(j);
                const int w = c->Width();
                TField *f = fields[size_t(j)];
                if (f) {
                    const QRect cell(x, top, w + 1, y - top);
                    // Only the current row is painted in the selection's colours: a handler
                    // that colours its cells leaves that row to the grid.
                    PaintState = !row.current ? psNone : hasFocus() ? psFocused : psSelected;
                    QColor cellText = textColor;
                    QColor background = c->Color();
                    if (row.current) {
                        if (!FRowSelect && j == FSelectedIndex) {
                            background = selectedCell;
                        } else {
                            background = clNavy;
                            cellText = rowText;
                        }
                    }
                    p.fillRect(cell, background);
                    outline(p, x, top, w, y - top, line);
                    p.setPen(cellText);
                    p.setFont(font());
                    c->LockDrawing = false;
                    if (OnDraw)
                        OnDraw(this, cell, j, c, PaintState, p);
                    if (!c->LockDrawing) {
                        QString text = texts[i][j];
                        const QRect tr(QPoint(x + 3, top + 2), QPoint(x + w - 4, y - 1));
                        int flags = int(horizontal(f->Alignment()));
                        const bool wrapped = row.current && FActiveRowLines > 1;
                        flags |=
                            wrapped ? Qt::TextWordWrap | Qt::AlignTop : Qt::TextSingleLine | Qt::AlignTop;
                        flags |= Qt::TextExpandTabs;
                        if (!cellPictures) {
                            p.setPen(cellText);
                            if (!wrapped)
                                text = p.fontMetrics().elidedText(text, Qt::ElideNone, tr.width());
                            p.save();
                            p.setClipRect(tr, Qt::IntersectClip);
                            p.drawText(tr, flags, text);
                            p.restore();
                        } else if (tr.isValid()) {
                            const QString key = QString::number(flags) + u' ' + QString::number(tr.width()) +
                                                u' ' + QString::number(tr.height()) + u' ' +
                                                colorKey(cellText) + u' ' + colorKey(background) + u' ' +
                                                fontKey + u'\x1f' + text;
                            if (const QImage *picture = pictures.object(key)) {
                                p.drawImage(tr.topLeft(), *picture);
                            } else {
                                auto drawn = std::make_unique<QImage>(tr.size(), QImage::Format_RGB32);
                                drawn->fill(background);
                                QPainter cp(drawn.get());
                                cp.setFont(font());
                                cp.setPen(cellText);
                                if (!wrapped)
                                    text = cp.fontMetrics().elidedText(text, Qt::ElideNone, tr.width());
                                cp.drawText(QRect(QPoint(0, 0), tr.size()), flags, text);
                                cp.end();
                                p.drawImage(tr.topLeft(), *drawn);
                                // A cell larger than the cache is let go at once by it.
                                pictures.insert(key, drawn.release(), tr.width() * tr.height());
                            }
                        }
                    }
                }
                x += w;
            }
            ActiveRecordSelected = false;
        }
        ds->setDisplayRow(-1);
        NowDrawing = false;
    }
    if (Shown) {
        rememberShown(rows, region, shownWhole, lookChanged && !shownWhole ? QString() : look);
        FLastPainted = region;
    }
}

void TProGrid::rememberShown(const std::vector<ShownRow> &Rows, const QRegion &Painted, bool Whole,
                             const QString &Look)
{
    FShownLook = Look;
    if (Whole || Look.isEmpty()) {
        FShown.assign(Rows.begin(), Rows.end());
        // Painted whole but shown only in part: no row is known to show what it holds.
        if (!Whole)
            for (ShownRow &r : FShown)
                r.key.clear();
        return;
    }
    const auto covers = [&Painted](const QRect &Band) { return (QRegion(Band) - Painted).isEmpty(); };
    for (size_t i = 0; i < Rows.size(); ++i) {
        ShownRow r = Rows[i];
        if (i >= FShown.size()) {
            if (!covers(r.band))
                r.key.clear();
            FShown.push_back(r);
        } else if (Painted.intersects(r.band)) {
            // Shown in part, a row that changed shows a mix of the old and of the new: both are
            // painted again at the next change. One that did not change shows what it showed:
            // its neighbour's paint, which covers the lines they share, left it as it was.
            if (!covers(r.band) || !covers(FShown[i].band)) {
                if (r.key == FShown[i].key && r.band == FShown[i].band)
                    continue;
                r.key.clear();
                r.band = r.band.united(FShown[i].band);
            }
            FShown[i] = r;
        }
    }
    // Rows shown below the last one are gone once their place is painted.
    bool gone = true;
    for (size_t i = Rows.size(); i < FShown.size(); ++i)
        gone = gone && covers(FShown[i].band);
    if (gone && FShown.size() > Rows.size())
        FShown.resize(Rows.size());
}

namespace
{
// By how many rows the rows Now show again what the rows Was showed further down (positive) or
// up; 0 when they are not those rows moved by whole rows. The rows must lie where they lay, all
// as high (a current row of several lines would move the others by another height), whole in a
// viewport Height high but for the last one's bottom line.
template <class Row> int rowsMoved(const std::vector<Row> &Now, const std::vector<Row> &Was, int Height)
{
    const int n = int(Now.size());
    if (n < 2 || Was.size() != Now.size())
        return 0;
    const QRect &first = Now.front().band;
    const int pitch = Now[1].band.top() - first.top();
    if (pitch <= 0 || Now.back().band.bottom() > Height)
        return 0;
    for (int i = 0; i < n; ++i) {
        const QRect &band = Now[size_t(i)].band;
        if (band != Was[size_t(i)].band || band != first.translated(0, i * pitch))
            return 0;
    }
    // The move that leaves the most rows showing what they show, the shortest of those as good;
    // none when it leaves no more than staying does (a list of lines that look alike).
    const auto kept = [&](int Shift) {
        int same = 0;
        for (int i = qMax(0, -Shift); i < n && i + Shift < n; ++i) {
            const QString &was = Was[size_t(i + Shift)].key;
            same += !was.isEmpty() && was == Now[size_t(i)].key ? 1 : 0;
        }
        return same;
    };
    int best = 0, bestKept = kept(0);
    for (int distance = 1; distance < n && bestKept < n - distance; ++distance)
        for (const int shift : {distance, -distance})
            if (const int k = kept(shift); k > bestKept) {
                best = shift;
                bestKept = k;
            }
    return best;
}

// Moves the lines of Area in Picture (32 bits a pixel) Dy lines down (up when negative); the
// lines nothing is moved to keep what they held.
void moveLines(QImage &Picture, const QRect &Area, int Dy)
{
    const QRect to = Area.translated(0, Dy) & Area;
    if (to.isEmpty())
        return;
    uchar *bits = Picture.bits();
    const qsizetype line = Picture.bytesPerLine();
    const size_t length = size_t(to.width()) * sizeof(QRgb);
    for (int i = 0; i < to.height(); ++i) {
        const int y = Dy < 0 ? to.top() + i : to.bottom() - i;
        memmove(bits + y * line + to.left() * sizeof(QRgb), bits + (y - Dy) * line + to.left() * sizeof(QRgb),
                length);
    }
}
} // namespace

void TProGrid::repaintChangedRows()
{
    // A handler that paints cells may show anything: the whole grid is painted again, as it is
    // while the dataset is not at rest (opening, computing its fields). Rows only given their
    // places are the same records, where they were: the handler paints them as it did.
    const int W = viewport()->width(), H = viewport()->height();
    const TDataSet *ds = DataLink->DataSet();
    const bool handlerSame = ds && ds->RowsOnlyPlaced();
    if ((OnDraw && !handlerSame) || !dataSetAtRest() || FShownLook.isEmpty() ||
        FBitmap.size() != QSize(W, H) || !viewport()->isVisible()) {
        repaintGrid();
        return;
    }
    std::vector<TField *> fields;
    std::vector<QString> captions;
    // Rows painted in another look (other fields, row height, colours) show nothing of this
    // one: everything is painted again.
    if (rowsLook(lookKey(W, H, fields, captions), fields) != FShownLook) {
        repaintGrid();
        return;
    }
    const std::vector<ShownRow> rows = rowsToShow(W, fields, nullptr);
    QRegion changed;
    // A line added under a full grid moves every row up by one: each shows what its neighbour
    // showed, and painting them all again (every cell's text) costs more than the line itself.
    // Their pixels are moved in the picture instead, and the viewport shows them from there:
    // only the rows that show something else are painted.
    QRect area;
    if (const int shift = OnDraw ? 0 : rowsMoved(rows, FShown, H)) {
        const int n = int(FShown.size());
        const int pitch = FShown[1].band.top() - FShown[0].band.top();
        // The rows' area alone: the title above and what lies under the last row stay.
        area = QRect(QPoint(0, FShown.front().band.top()), QPoint(W - 1, FShown.back().band.bottom())) &
               QRect(0, 0, W, H);
        moveLines(FBitmap, area, -shift * pitch);
        std::vector<ShownRow> moved(FShown.size());
        for (int i = 0; i < n; ++i) {
            moved[size_t(i)].band = FShown[size_t(i)].band;
            if (i + shift >= 0 && i + shift < n) {
                moved[size_t(i)].row = FShown[size_t(i + shift)].row;
                moved[size_t(i)].key = FShown[size_t(i + shift)].key;
            }
        }
        FShown = std::move(moved);
        // Two neighbouring rows share two lines, which the lower one paints over the upper one's
        // (all but the current row's marks beside the cells): the two lines the moved rows
        // shared with a row left behind, or with the title, are painted again.
        changed += QRect(0, FShown[size_t(qMax(0, -shift))].band.top(), W, 2);
        changed += QRect(0, FShown[size_t(qMin(n - 1, n - 1 - shift))].band.bottom() - 1, W, 2);
        // A row the picture holds as it was shown is the picture of what its key says (a row
        // painted in part, under a widget laid over the grid, has none): every moved row whose
        // key is still the same shows what it is to show.
        FMoved = area;
    }
    for (size_t i = 0; i < qMax(rows.size(), FShown.size()); ++i) {
        const ShownRow *was = i < FShown.size() ? &FShown[i] : nullptr;
        const ShownRow *now = i < rows.size() ? &rows[i] : nullptr;
        if (was && now && !was->key.isEmpty() && was->key == now->key && was->band == now->band)
            continue;
        if (was)
            changed += was->band;
        if (now)
            changed += now->band;
    }
    FMoved -= changed;
    if (!area.isEmpty())
        viewport()->update(changed + area);
    else if (!changed.isEmpty())
        viewport()->update(changed);
}

void TProGrid::paintEvent(QPaintEvent *e)
{
    if (NowDrawing)
        return;
    // What the picture holds already is only shown; a paint left with nothing to paint anew
    // paints what it was asked (nothing would mean everything).
    QRegion anew = e->region() - FMoved;
    FMoved = QRegion();
    paintRegion(FBitmap, anew.isEmpty() ? e->region() : anew, true);
    // The picture is opaque (as are the title's and the cells'): it is copied, never blended.
    QPainter p(viewport());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, FBitmap);
}

void TProGrid::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    HHeight = viewport()->height();
    WWidth = viewport()->width();
    recountRows();
    UpdateScrollBar();
    repaintGrid();
}

void TProGrid::moveBy(int distance)
{
    TDataSet *ds = DataLink->DataSet();
    if (!ds || !DataLink->Active() || distance == 0)
        return;
    Moving = true;
    int moved = 0;
    try {
        moved = ds->MoveBy(distance);
    } catch (...) {
        Moving = false;
        throw;
    }
    Moving = false;
    UpdateScrollBar();
    if (moved != 0)
        repaintGrid();
}

void TProGrid::verticalAction(int action)
{
    TDataSet *ds = DataLink->DataSet();
    if (!ds || !DataLink->Active())
        return;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        moveBy(-1);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        moveBy(1);
        break;
    case QAbstractSlider::SliderPageStepSub:
        moveBy(-qMax(1, FRowCount));
        break;
    case QAbstractSlider::SliderPageStepAdd:
        moveBy(qMax(1, FRowCount));
        break;
    case QAbstractSlider::SliderToMinimum:
        Moving = true;
        try {
            ds->First();
        } catch (...) {
            Moving = false;
            throw;
        }
        Moving = false;
        break;
    case QAbstractSlider::SliderToMaximum:
        Moving = true;
        try {
            ds->Last();
        } catch (...) {
            Moving = false;
            throw;
        }
        Moving = false;
        break;
    default:
        return; // thumb track: nothing until the thumb is released
    }
    UpdateScrollBar();
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
    repaintGrid();
}

void TProGrid::thumbReleased()
{
    TDataSet *ds = DataLink->DataSet();
    if (!ds || !DataLink->Active())
        return;
    const int pos = verticalScrollBar()->sliderPosition();
    Moving = true;
    try {
        // The thumb at the bottom means the end of the list, even of a list not read to its
        // end: the dataset reads its last rows directly where it can.
        if (pos <= 1)
            ds->First();
        else if (pos >= verticalScrollBar()->maximum())
            ds->Last();
        else
            ds->setRecNo(pos);
    } catch (...) {
        Moving = false;
        throw;
    }
    Moving = false;
    UpdateScrollBar();
    repaintGrid();
}

void TProGrid::updateCursor()
{
    int shape = FCursor;
    if (FMousePanel >= 0 && FMousePanel < FColumns->Count() &&
        FColumns->GetItem(FMousePanel)->Cursor() != crDefault)
        shape = FColumns->GetItem(FMousePanel)->Cursor();
    if (shape == crDefault)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(Qt::CursorShape(shape));
}

void TProGrid::mousePressEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    if (isEnabled() && DataLink->Active()) {
        const int tH = PaintedTitleHeight();
        if (pt.y() <= tH) {
            int edge = IndicatorWidth();
            int found = -1;
            for (int j = 0; j < FColumns->Count(); ++j) {
                edge += FColumns->GetItem(j)->Width();
                if (FColumns->GetItem(j)->Sizeable() && qAbs(edge - pt.x()) <= 1)
                    found = j;
            }
            if (found >= 0) {
                ResizedColumn = found;
                return;
            }
        }
        bool ok = Guarded([&] {
            Moving = true;
            const int oldSelected = FSelectedIndex;
            int selected = FSelectedIndex;
            const int col = ColumnAt(pt.x());
            if (col >= 0)
                selected = col;
            bool moved = false;
            if (const int by = RowOffsetAt(pt.y()); by != 0)
                moved = DataLink->MoveBy(by) != 0;
            Moving = false;
            if (selected != oldSelected || moved) {
                FSelectedIndex = selected;
                UpdateScrollBar();
                repaintGrid();
            }
        });
        Moving = false;
        if (!ok)
            return;
        if (focusPolicy() & Qt::ClickFocus)
            setFocus(Qt::MouseFocusReason);
    }
    if (OnMouseDown)
        Guarded([&] { OnMouseDown(this, e->button(), e->modifiers(), pt.x(), pt.y()); });
    m_pressed = true;
}

int TProGrid::RowOffsetAt(int y) const
{
    const int tH = PaintedTitleHeight();
    if (y <= tH)
        return 0;
    const std::vector<VisibleRow> rows = visibleRows();
    int A = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].current)
            A = int(i);
    const int rh = RowHeight();
    const int Hc = CurrentRowHeight();
    const int d = y - tH;
    int row = A;
    if (d < A * rh)
        row = d / rh;
    else if (d > A * rh + Hc)
        row = (d + rh - Hc) / rh;
    return row - A;
}

void TProGrid::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    if (!isEnabled() || !DataLink->Active()) {
        FCursor = crDefault;
        updateCursor();
        return;
    }
    const int col = ColumnAt(pt.x());
    if (col != FMousePanel) {
        FMousePanel = col;
        QToolTip::hideText();
    }
    const int tH = PaintedTitleHeight();
    if (ResizedColumn >= 0 && ResizedColumn < FColumns->Count()) {
        TFieldColumn *c = FColumns->GetItem(ResizedColumn);
        const int left = ColumnLeft(ResizedColumn);
        if (pt.x() != left + c->Width() && pt.x() - left > 15) {
            c->setWidth(pt.x() - left);
            UpdateScrollBar();
            repaintGrid();
        }
        return;
    }
    if (pt.y() <= tH) {
        int edge = IndicatorWidth();
        for (int j = 0; j < FColumns->Count(); ++j) {
            edge += FColumns->GetItem(j)->Width();
            if (FColumns->GetItem(j)->Sizeable() && qAbs(edge - pt.x()) <= 1) {
                viewport()->setCursor(Qt::SplitHCursor);
                return;
            }
        }
        updateCursor();
    } else if (FCursor == crDefault) {
        viewport()->unsetCursor();
    } else {
        viewport()->setCursor(Qt::CursorShape(FCursor));
    }
}

void TProGrid::mouseReleaseEvent(QMouseEvent *e)
{
    const bool resizing = ResizedColumn >= 0;
    ResizedColumn = -1;
    const bool pressed = m_pressed;
    m_pressed = false;
    if (isEnabled() && DataLink->Active()) {
        FCursor = crDefault;
        updateCursor();
    }
    const QPoint pt = e->position().toPoint();
    if (OnMouseUp)
        Guarded([&] { OnMouseUp(this, e->button(), e->modifiers(), pt.x(), pt.y()); });
    if (pressed && !resizing && e->button() == Qt::LeftButton && viewport()->rect().contains(pt))
        clickAt(false);
}

void TProGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    mousePressEvent(e);
    clickAt(true);
}

void TProGrid::clickAt(bool dbl)
{
    Guarded([&] {
        TFieldColumn *c =
            FMousePanel >= 0 && FMousePanel < FColumns->Count() ? FColumns->GetItem(FMousePanel) : nullptr;
        const TColumnNotifyEvent &own = c ? (dbl ? c->OnDblClick : c->OnClick) : TColumnNotifyEvent();
        if (c && own)
            own(c);
        else if (dbl ? bool(OnDblClick) : bool(OnClick))
            (dbl ? OnDblClick : OnClick)(this);
    });
}

void TProGrid::wheelEvent(QWheelEvent *e)
{
    if (!hasFocus() || !DataLink->Active()) {
        e->ignore();
        return;
    }
    const int delta = e->angleDelta().y();
    if (delta != 0)
        Guarded([&] { moveBy(delta > 0 ? -1 : 1); });
    e->accept();
}

void TProGrid::keyPressEvent(QKeyEvent *e)
{
    if (!isEnabled())
        return;
    int key = e->key();
    // Esc gives up the row being edited; with nothing to give up it is the window's (a
    // dialog's cancel button), as it is for an edit.
    bool windowsKey = false;
    const bool ok = Guarded([&] {
        switch (key) {
        case Qt::Key_Escape:
            if (TDataSet *ds = DataLink->Active() ? DataLink->DataSet() : nullptr;
                ds && (ds->State() == dsEdit || ds->State() == dsInsert))
                ds->Cancel();
            else
                windowsKey = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Right:
            SelectNextIndex();
            break;
        case Qt::Key_Left:
            SelectPriorIndex();
            break;
        case Qt::Key_Up:
            moveBy(-1);
            break;
        case Qt::Key_Down:
            moveBy(1);
            break;
        default:
            break;
        }
        if (OnKeyDown)
            OnKeyDown(this, key, e->modifiers());
    });
    Q_UNUSED(ok)
    if (windowsKey && key == Qt::Key_Escape)
        e->ignore();
    else
        e->accept();
}

void TProGrid::contextMenuEvent(QContextMenuEvent *e)
{
    const int col = ColumnAt(e->pos().x());
    if (col >= 0 && FColumns->GetItem(col)->PopupMenu()) {
        FColumns->GetItem(col)->PopupMenu()->popup(e->globalPos());
        return;
    }
    QAbstractScrollArea::contextMenuEvent(e);
}

bool TProGrid::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const int col = ColumnAt(he->pos().x());
        QString hint = col >= 0 ? FColumns->GetItem(col)->Hint() : QString();
        if (hint.isEmpty())
            hint = toolTip();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), hint, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

bool TProGrid::event(QEvent *e)
{
    // The arrow keys belong to the grid, not to the focus chain of the form.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *ke = static_cast<QKeyEvent *>(e);
        switch (ke->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            e->accept();
            return true;
        default:
            break;
        }
    }
    if (e->type() == QEvent::FontChange) {
        for (int i = 0; i < FColumns->Count(); ++i)
            FColumns->GetItem(i)->ParentFontChanged();
        dataEvent();
    }
    return QAbstractScrollArea::event(e);
}
