#pragma once

#include "components/qoTypes.h"
#include "platform/data/DataSource.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TProGrid;
class TProColumns;
class TFieldColumn;
class TDataSetTableModel;

// How a cell's row is painted: psNone in its own colours; psSelected the current row in the
// selection's colours, the grid without the focus; psFocused the same, the grid with it.
enum TPaintState { psNone, psSelected, psFocused };
enum TCaptionPosition { cpTop, cpBottom };

// No cursor of its own: the grid's (or the platform's) applies.
constexpr int crDefault = -1;

// Called for every cell painted; a handler that sets the column's LockDrawing paints the
// cell itself (the grid then draws no text there).
using EDraw = std::function<void(QObject *Sender, const QRect &Rect, int DataCol, TFieldColumn *Column,
                                 TPaintState State, QPainter &Canvas)>;
using TColumnNotifyEvent = std::function<void(TFieldColumn *Sender)>;

// The title of a grid column. Each column owns its own title.
class TFieldTitle
{
public:
    explicit TFieldTitle(TFieldColumn *Column);

    TFieldColumn *Column() const { return FColumn; }
    QString Caption() const { return FCaption; }
    // A new caption also becomes the field's display label while the grid is linked.
    void setCaption(const QString &c);
    QString DefaultCaption() const { return FDefaultCaption; }
    void setDefaultCaption(const QString &c);
    QFont Font() const { return FFont; }
    void setFont(const QFont &f);
    bool ParentFont() const { return FParentFont; }
    void setParentFont(bool v);
    bool IsFontStored() const { return !FParentFont; }
    QColor Color() const { return FColor; }
    void setColor(const QColor &c) { FColor = c; }
    TAlignment Alignment() const { return FAlignment; }
    void setAlignment(TAlignment a);
    // Copies the settings of another title (never the title object itself).
    void Assign(const TFieldTitle &Source);

private:
    void renameField(const QString &caption);
    TFieldColumn *FColumn;
    QString FDefaultCaption, FCaption;
    QFont FFont;
    bool FParentFont = true;
    QColor FColor = clWhite;
    TAlignment FAlignment = taLeftJustify;
};

// One column of the grid: the field it shows (by name, resolved when needed), its width and
// look, its title and its own mouse handlers.
class TFieldColumn
{
public:
    explicit TFieldColumn(TProColumns *Collection);
    ~TFieldColumn();
    TFieldColumn(const TFieldColumn &) = delete;
    TFieldColumn &operator=(const TFieldColumn &) = delete;

    TProColumns *Collection() const { return FCollection; }
    TProGrid *GetGrid() const;
    int Index() const;

    QString FieldName() const { return FFieldName; }
    void setFieldName(const QString &name);
    // The field shown, resolved by FieldName on the grid's dataset; never a destroyed field.
    TField *Field() const;
    void setField(TField *f);

    int Width() const { return FWidth; }
    void setWidth(int w);
    int MinWidth() const { return FMinWidth; }
    void setMinWidth(int w);
    int MaxWidth() const { return FMaxWidth; }
    void setMaxWidth(int w);
    bool AutoWidth() const { return FAutoWidth; }
    void setAutoWidth(bool v);
    bool AutoSize() const { return FAutoSize; }
    void setAutoSize(bool v);
    bool Sizeable() const { return FSizeable; }
    void setSizeable(bool v) { FSizeable = v; }
    QColor Color() const { return FColor; }
    void setColor(const QColor &c);
    bool ParentColor() const { return FParentColor; }
    void setParentColor(bool v);
    QFont Font() const { return FFont; }
    void setFont(const QFont &f);
    bool ParentFont() const { return FParentFont; }
    void setParentFont(bool v);
    QString Hint() const { return FHint; }
    void setHint(const QString &h) { FHint = h; }
    int Cursor() const { return FCursor; }
    void setCursor(int c);
    QMenu *PopupMenu() const { return FPopupMenu; }
    void setPopupMenu(QMenu *m) { FPopupMenu = m; }
    TFieldTitle *Title() const { return FTitle.get(); }
    QWidget *Control() const { return FControl; }
    void setControl(QWidget *c);
    bool Visible() const { return FVisible; }
    void setVisible(bool v) { FVisible = v; }
    bool ReadOnly() const { return FReadOnly; }
    void setReadOnly(bool v) { FReadOnly = v; }
    int Tag() const { return FTag; }
    void setTag(int t) { FTag = t; }
    QString EmptyText() const { return FEmptyText; }
    void setEmptyText(const QString &t) { FEmptyText = t; }
    int ImageIndex() const { return FImageIndex; }
    void setImageIndex(int i) { FImageIndex = i; }
    int Indent() const { return FIndent; }
    void setIndent(int i) { FIndent = i; }
    QString Text() const { return FText; }
    void setText(const QString &t) { FText = t; }
    QString Name() const { return FName; }
    void setName(const QString &n) { FName = n; }
    QString DisplayName() const;

    TColumnNotifyEvent OnClick, OnDblClick;
    bool LockDrawing = false;

    // Copies the other column's settings (not its field): its title's settings are copied
    // into this column's own title.
    void Assign(const TFieldColumn &Source);
    void ParentColorChanged();
    void ParentFontChanged();

private:
    void changed();
    TProColumns *FCollection;
    bool FVisible = true;
    bool FReadOnly = false;
    std::unique_ptr<TFieldTitle> FTitle;
    int FTag = 0;
    QString FHint;
    bool FSizeable = true;
    QString FEmptyText;
    mutable TField *FField = nullptr;
    QString FFieldName;
    int FWidth = 50, FMinWidth = 0, FMaxWidth = 10000;
    bool FAutoWidth = false, FAutoSize = false;
    QString FText;
    int FImageIndex = -1;
    QPointer<QMenu> FPopupMenu;
    int FCursor = crDefault;
    bool FParentColor = true;
    QFont FFont;
    QColor FColor = clWindow;
    bool FParentFont = true;
    QPointer<QWidget> FControl;
    int FIndent = 0;
    QString FName;
};

// The grid's columns, in order; the grid owns them.
class TProColumns
{
public:
    explicit TProColumns(TProGrid *Grid);
    ~TProColumns();
    TProColumns(const TProColumns &) = delete;
    TProColumns &operator=(const TProColumns &) = delete;

    TProGrid *Grid() const { return FGrid; }
    TFieldColumn *Add();
    int Count() const { return int(FItems.size()); }
    TFieldColumn *GetItem(int i) const { return FItems.at(size_t(i)).get(); }
    TFieldColumn *operator[](int i) const { return GetItem(i); }
    void SetItem(int i, const TFieldColumn &Value) { GetItem(i)->Assign(Value); }
    // The first column whose Name is exactly Name, nullptr when none.
    TFieldColumn *GetByName(const QString &Name) const;
    void Delete(int i);
    void Clear();
    int IndexOf(const TFieldColumn *c) const;
    // Copies another collection: as many columns, each with its field and settings.
    void Assign(const TProColumns &Source);
    // A column changed: the grid paints again.
    void Changed();

private:
    TProGrid *FGrid;
    std::vector<std::unique_ptr<TFieldColumn>> FItems;
};

class TProGridDLink : public TDataLink
{
public:
    explicit TProGridDLink(TProGrid *sControl);
    ~TProGridDLink() override;

protected:
    void DataEvent(TDataEvent event, qintptr info) override;
    void ActiveChanged() override;
    void EditingChanged() override;

private:
    TProGrid *FControl;
};

// The library's owner-drawn, read-only data grid: the records of one data source in rows,
// the fields named by its columns in columns, a gradient title row, an indicator column
// with the state of the current record, a current row that may span several text lines
// and a highlighted cell for the selected column. Only the rows on screen are read and
// painted, so a dataset of any size scrolls at the same cost (rows are fetched as the
// cursor reaches them).
class TProGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TProGrid(QWidget *parent = nullptr);
    ~TProGrid() override;

    TDataSource *DataSource() const;
    void setDataSource(TDataSource *ds);
    TProColumns &Columns() { return *FColumns; }
    const TProColumns &Columns() const { return *FColumns; }
    void setColumns(const TProColumns &c);
    // The rows of the data source as a table model (cell texts are read through it).
    TDataSetTableModel *Model() const { return FModel.get(); }

    bool ShowTitle() const { return FShowTitle; }
    void setShowTitle(bool v);
    int TitleHeight() const { return FTitleHeight; }
    void setTitleHeight(int h);
    QColor TitleStartColor() const { return FTitleStartColor; }
    void setTitleStartColor(const QColor &c);
    QColor TitleEndColor() const { return FTitleEndColor; }
    void setTitleEndColor(const QColor &c);
    bool ShowIndicator() const { return FShowIndicator; }
    void setShowIndicator(bool v);
    bool ShowMenu() const { return FShowMenu; }
    void setShowMenu(bool v);
    bool RowSelect() const { return FRowSelect; }
    void setRowSelect(bool v);
    int ActiveRowLines() const { return FActiveRowLines; }
    void setActiveRowLines(int n);
    int GridCursor() const { return FCursor; }
    void setGridCursor(int c);
    QColor Color() const { return FColor; }
    void setColor(const QColor &c);
    int SelectedIndex() const { return FSelectedIndex; }
    void setSelectedIndex(int i);

    // Kept for the forms; nothing is drawn or done differently for them.
    bool ReadOnly() const { return FReadOnly; }
    void setReadOnly(bool v) { FReadOnly = v; }
    bool WordWrap() const { return FWordWrap; }
    void setWordWrap(bool v);
    bool ShowDefaultCaption() const { return FShowDefaultCaption; }
    void setShowDefaultCaption(bool v);
    TCaptionPosition DefaultCaptionPosition() const { return FDefaultCaptionPosition; }
    void setDefaultCaptionPosition(TCaptionPosition p);
    bool ShowFirstLine() const { return FShowFirstLine; }
    void setShowFirstLine(bool v);
    bool ShowNew() const { return FShowNew; }
    void setShowNew(bool v) { FShowNew = v; }
    bool ShowDelete() const { return FShowDelete; }
    void setShowDelete(bool v);
    QFont TitleFont() const { return FTitleFont; }
    void setTitleFont(const QFont &f);
    QString IndexName() const { return FIndexName; }
    void setIndexName(const QString &n) { FIndexName = n; }
    bool AutoHint() const { return FAutoHint; }
    void setAutoHint(bool v) { FAutoHint = v; }
    bool SizeGrip() const { return FSizeGrip; }
    void setSizeGrip(bool v) { FSizeGrip = v; }
    // A grid whose rows come one by one (a ticket being rung) keeps its vertical bar's room from
    // the start: the bar showing up at the second row would resize the rows' area and draw the
    // whole grid again in the middle of the entry.
    bool KeepsVerticalBar() const { return FKeepsVerticalBar; }
    void setKeepsVerticalBar(bool v);

    EDraw OnDraw;
    std::function<void(QObject *Sender)> OnHint;
    std::function<void(QObject *Sender)> OnClick, OnDblClick;
    std::function<void(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>
        OnMouseDown, OnMouseUp;
    std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)> OnKeyDown;

    TFieldColumn *AddColumn();
    // Index of the first column showing FieldName (any case), -1 when none.
    int ColumnIndex(const QString &FieldName) const;
    // Removes every column showing FieldName; the selection follows its column.
    void DeleteColumn(const QString &FieldName);
    void SelectNextIndex();
    void SelectPriorIndex();
    void UpdateScrollBar();
    virtual bool DoHint();

    // Rows the grid holds on screen (the data link's buffer follows it).
    int RowCount() const { return FRowCount; }
    // Height of the rows other than the current one, and of the current one.
    int RowHeight() const;
    int CurrentRowHeight() const;
    // Indicator width (14 with the indicator, else 0) and title height as painted.
    int IndicatorWidth() const { return FShowIndicator ? 14 : 0; }
    int PaintedTitleHeight() const { return FShowTitle ? FTitleHeight : 0; }
    // Left edge of column i, as painted.
    int ColumnLeft(int i) const;
    // The column under a point of the viewport, -1 when none.
    int ColumnAt(int x) const;
    // How many records from the current one the record painted at height y of the viewport
    // stands (0 for the current one, and over the titles); what a click there moves by.
    int RowOffsetAt(int y) const;
    // The last picture painted (the viewport's contents).
    QImage LastPaint() const { return FBitmap; }
    // What the last paint painted anew in that picture; the rest of what it showed was there
    // already (rows moved by whole rows).
    QRegion LastPainted() const { return FLastPainted; }
    // Paints the grid into Canvas (what the viewport shows).
    void PaintTo(QImage &bitmap);
    // Makes Count sheets of Size ready for the grids' pictures to come (counting those left by
    // the grids closed), their memory handed by the system now: the first list opened after a
    // sign-in then waits for none.
    static void PrepareSheets(QSize Size, int Count);

    // The grid's link and the flags it sets while it paints or moves the dataset.
    std::unique_ptr<TProGridDLink> DataLink;
    bool ActiveRecordSelected = false;
    bool Moving = false;

    // The shared pictures of the indicator and of the menu mark.
    static const QImage &PictureDown();
    static const QImage &PictureNew();
    static const QImage &PictureEdit();
    static const QImage &PictureOk();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    bool event(QEvent *e) override;
    void scrollContentsBy(int, int) override {}

private:
    friend class TProGridDLink;
    friend class TFieldColumn;
    friend class TProColumns;
    friend class TFieldTitle;
    void dataEvent();
    // The dataset's state changed (its editing began or ended).
    void stateChanged();
    void recountRows();
    void setScrollBarPolicies(std::optional<Qt::ScrollBarPolicy> Vertical,
                              std::optional<Qt::ScrollBarPolicy> Horizontal);
    void repaintGrid();
    void updateCursor();
    void verticalAction(int action);
    void thumbReleased();
    void moveBy(int distance);
    void clickAt(bool dbl);
    struct VisibleRow {
        int viewRow; // row of the dataset's view, -1 for the record being inserted
        bool current;
    };
    std::vector<VisibleRow> visibleRows() const;
    // A row as the viewport shows it: the band it paints and what it shows there (whether it is
    // the current one, its texts: the same wherever it lies), empty when not known.
    struct ShownRow {
        VisibleRow row;
        QRect band;
        QString key;
    };
    // The rows as they are to be shown, each cell's text in Texts when given. Given Within, a
    // row outside it is given its band alone: no texts, its key not known.
    std::vector<ShownRow> rowsToShow(int W, const std::vector<TField *> &Fields,
                                     std::vector<QStringList> *Texts, const QRegion *Within = nullptr);
    // What the title row shows (the columns' fields and captions in Fields and Captions).
    QString lookKey(int W, int H, std::vector<TField *> &Fields, std::vector<QString> &Captions) const;
    // What every row's picture depends on besides its texts: the title's look (TitleKey), the
    // rows' sizes, colours and selection, the columns' fields.
    QString rowsLook(const QString &TitleKey, const std::vector<TField *> &Fields) const;
    // Paints what lies in Only (everything when empty) into bitmap; Shown when the viewport
    // shows it.
    void paintRegion(QImage &bitmap, const QRegion &Only, bool Shown);
    void rememberShown(const std::vector<ShownRow> &Rows, const QRegion &Painted, bool Whole,
                       const QString &Look);
    // After a change of the data: only the rows whose picture changed are shown again.
    void repaintChangedRows();
    // The scroll bars and the rows after a change of the data, the dataset at rest or not.
    void lookAtData();
    // lookAtData once the code now running is over (once however often asked meanwhile).
    void lookOnceIdle();
    // Open and browsing, editing or inserting: not opening, closed or computing its fields.
    bool dataSetAtRest() const;
    int textHeight() const;
    // Everything under the rows: with Titles into the title picture, without under its copy.
    // The columns' own colour is laid from Below down: what lies above it, the rows' opaque
    // cells paint over.
    void paintBackdrop(QPainter &p, int W, int H, const std::vector<QString> &Captions, bool Titles,
                       int Below = 0);

    std::unique_ptr<TProColumns> FColumns;
    std::unique_ptr<TDataSetTableModel> FModel;
    bool FReadOnly = false;
    int HHeight = 0, WWidth = 0;
    int StartAt = 0;
    int ResizedColumn = -1;
    int FirstColumn = 0;
    bool FRowSelect = false;
    bool FShowDefaultCaption = false;
    TCaptionPosition FDefaultCaptionPosition = cpTop;
    bool FShowFirstLine = false;
    bool FShowMenu = false;
    bool NowDrawing = false;
    int FSelectedIndex = 0;
    TPaintState PaintState = psNone;
    int FRowCount = 0;
    bool FWordWrap = true;
    QColor FTitleStartColor = clWhite;
    QColor FTitleEndColor = fromTColor(0x00EBEBEB);
    QFont FTitleFont;
    int FCursor = crDefault;
    bool FSizeGrip = true;
    bool FAutoHint = false;
    int FMousePanel = -1;
    QString FIndexName;
    int FActiveRowLines = 1;
    int FTitleHeight = 24;
    bool FShowTitle = true;
    bool FShowNew = false;
    bool FShowDelete = false;
    bool FShowIndicator = true;
    QColor FColor = clWindow;
    bool FSettingScroll = false;
    bool FKeepsVerticalBar = false;
    // A change seen while the dataset's controls were held or it was not at rest: the grid looks
    // at the data once the code now running is over.
    bool FLookDue = false;
    bool m_pressed = false;
    QImage FBitmap;
    // What the viewport shows, row by row, and the look of the grid it was painted in (empty:
    // not known, the next change paints everything).
    std::vector<ShownRow> FShown;
    QString FShownLook;
    // Rows the picture holds as they are to be shown, moved there by whole rows, that the
    // viewport does not show there yet: the next paint shows them without painting them.
    QRegion FMoved;
    QRegion FLastPainted;
    // The title row as last painted, and what it showed.
    QImage FTitlePicture;
    QString FTitleKey;
    // The fonts the tallest text was measured in (the grid's, then each column's).
    mutable std::vector<QFont> FHeightFonts;
    mutable int FTextHeight = 0;
};
