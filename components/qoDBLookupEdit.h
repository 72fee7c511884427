#pragma once

#include "components/BarButton.h"
#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoLookupWindow.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class TTitleButton;
class TqoDBLookupEdit;
class TqoLookupColumns;
class TLookupColumn;

enum TPopupAlign { epaRight, epaLeft };

// The title of a lookup column (kept for the forms; the list shows no titles of its own
// unless ShowGridHeader).
class TLookupTitle
{
public:
    explicit TLookupTitle(TLookupColumn *Column);
    QString Caption() const { return FCaption; }
    void setCaption(const QString &c);
    QString DefaultCaption() const { return FDefaultCaption; }
    void setDefaultCaption(const QString &c);
    QFont Font() const { return FFont; }
    void setFont(const QFont &f)
    {
        FFont = f;
        FParentFont = false;
    }
    bool ParentFont() const { return FParentFont; }
    void setParentFont(bool v);
    QColor Color() const { return FColor; }
    void setColor(const QColor &c) { FColor = c; }
    TAlignment Alignment() const { return FAlignment; }
    void setAlignment(TAlignment a) { FAlignment = a; }
    void Assign(const TLookupTitle &Source);

private:
    void renameField(const QString &caption);
    TLookupColumn *FColumn;
    QString FDefaultCaption, FCaption;
    QFont FFont;
    bool FParentFont = true;
    QColor FColor = clWindow;
    TAlignment FAlignment = taLeftJustify;
};

// One column of the drop-down list: a field of the lookup dataset and its width.
class TLookupColumn
{
public:
    explicit TLookupColumn(TqoLookupColumns *Collection);
    ~TLookupColumn();
    TLookupColumn(const TLookupColumn &) = delete;
    TLookupColumn &operator=(const TLookupColumn &) = delete;

    TqoLookupColumns *Collection() const { return FCollection; }
    TqoDBLookupEdit *Editor() const;
    QString FieldName() const { return FFieldName; }
    void setFieldName(const QString &name);
    // The field of the lookup dataset; never a destroyed field.
    TField *Field() const;
    void setField(TField *f);
    bool Visible() const { return FVisible; }
    void setVisible(bool v) { FVisible = v; }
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
    QColor Color() const { return FColor; }
    void setColor(const QColor &c)
    {
        FColor = c;
        FParentColor = false;
    }
    bool ParentColor() const { return FParentColor; }
    void setParentColor(bool v);
    QFont Font() const { return FFont; }
    void setFont(const QFont &f)
    {
        FFont = f;
        FParentFont = false;
    }
    bool ParentFont() const { return FParentFont; }
    void setParentFont(bool v);
    QString Text() const { return FText; }
    void setText(const QString &t) { FText = t; }
    QString Hint() const { return FHint; }
    void setHint(const QString &h) { FHint = h; }
    QString EmptyText() const { return FEmptyText; }
    void setEmptyText(const QString &t) { FEmptyText = t; }
    QString Name() const { return FName; }
    void setName(const QString &n) { FName = n; }
    int ImageIndex() const { return FImageIndex; }
    void setImageIndex(int i) { FImageIndex = i; }
    int Indent() const { return FIndent; }
    void setIndent(int i) { FIndent = i; }
    int Tag() const { return FTag; }
    void setTag(int t) { FTag = t; }
    int Cursor() const { return FCursor; }
    void setCursor(int) {} // the list has one cursor for every column
    QMenu *PopupMenu() const { return FPopupMenu; }
    void setPopupMenu(QMenu *m) { FPopupMenu = m; }
    TLookupTitle *LookupTitle() const { return FLookupTitle.get(); }
    QString DisplayName() const;
    std::function<void(QObject *Sender)> OnClick, OnDblClick;

    void Assign(const TLookupColumn &Source);

private:
    TqoLookupColumns *FCollection;
    bool FVisible = true;
    QString FEmptyText;
    mutable TField *FField = nullptr;
    QString FFieldName, FText, FHint;
    std::unique_ptr<TLookupTitle> FLookupTitle;
    int FImageIndex = -1;
    QPointer<QMenu> FPopupMenu;
    int FWidth = 50, FMinWidth = 0, FMaxWidth = 10000;
    bool FAutoWidth = false, FAutoSize = false;
    int FCursor = 0;
    QColor FColor = clWindow;
    bool FParentColor = true;
    QFont FFont;
    bool FParentFont = true;
    int FIndent = 0;
    QString FName;
    int FTag = 0;
};

class TqoLookupColumns
{
public:
    explicit TqoLookupColumns(TqoDBLookupEdit *E);
    ~TqoLookupColumns();
    TqoLookupColumns(const TqoLookupColumns &) = delete;
    TqoLookupColumns &operator=(const TqoLookupColumns &) = delete;

    TqoDBLookupEdit *Editor() const { return FEditor; }
    TLookupColumn *Add();
    int Count() const { return int(FItems.size()); }
    TLookupColumn *GetItem(int i) const { return FItems.at(size_t(i)).get(); }
    TLookupColumn *operator[](int i) const { return GetItem(i); }
    void SetItem(int i, const TLookupColumn &Value) { GetItem(i)->Assign(Value); }
    TLookupColumn *GetByName(const QString &Name) const;
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    void Clear() { FItems.clear(); }
    // Copies another collection: as many columns, each with its field and settings.
    void Assign(const TqoLookupColumns &Source);

private:
    TqoDBLookupEdit *FEditor;
    std::vector<std::unique_ptr<TLookupColumn>> FItems;
};

// The edit with which a code is picked on the document, criteria and master-data forms:
// bound to a field holding a key (DataSource, DataField) and to a lookup dataset
// (LookupSource) whose LookupField is the key and LookupDisplay the label. It shows the
// label of the stored key; typing searches the labels and completes the text; a text
// beginning with "/" filters the lookup dataset; Enter or a click on the drop-down list
// writes the chosen row's key into the field (posting is the form's business).
class TqoDBLookupEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TqoDBLookupEdit(QWidget *parent = nullptr);
    ~TqoDBLookupEdit() override;

    TDataSource *DataSource() const { return FDataLink->DataSource(); }
    void setDataSource(TDataSource *ds);
    QString DataField() const { return FDataLink->FieldName(); }
    void setDataField(const QString &name) { FDataLink->setFieldName(name); }
    TField *Field() const { return FDataLink->Field(); }
    TDataSource *LookupSource() const { return FLookupSource; }
    void setLookupSource(TDataSource *ds);
    QString LookupField() const { return FLookupField; }
    void setLookupField(const QString &f) { FLookupField = f; }
    QString LookupDisplay() const { return FLookupDisplay; }
    void setLookupDisplay(const QString &f) { FLookupDisplay = f; }
    QString IndexName() const { return FIndexName; }
    void setIndexName(const QString &n) { FIndexName = n; }
    TqoLookupColumns &LookupColumns() { return *FColumns; }
    void setLookupColumns(const TqoLookupColumns &c) { FColumns->Assign(c); }
    bool LookupModeActive() const { return FLookupModeActive; }
    void setLookupModeActive(bool v);
    bool AcceptSlash() const { return FAcceptSlash; }
    void setAcceptSlash(bool v) { FAcceptSlash = v; }
    // The label of a key whose record the list has not read yet is asked of the server, the
    // list left where it is: a sheet's label over a long list (the customers) is shown without
    // reading the list up to its record. For an edit whose window never reads the list's
    // current record.
    void setLabelFromServer(bool v) { FLabelFromServer = v; }
    bool EscapeClear() const { return FEscapeClear; }
    void setEscapeClear(bool v);
    QString EmptyValue() const { return FEmptyValue; }
    void setEmptyValue(const QString &v) { FEmptyValue = v; }
    QString DisplayEmpty() const { return FDisplayEmpty; }
    void setDisplayEmpty(const QString &v) { FDisplayEmpty = v; }
    bool ShowSearch() const { return FShowSearch; }
    void setShowSearch(bool v);
    bool ShowNew() const { return FShowNew; }
    void setShowNew(bool v);
    bool ShowTitle() const { return FShowTitle; }
    void setShowTitle(bool v);
    QString TitleCaption() const { return FTitleCaption; }
    void setTitleCaption(const QString &c);
    int TitleWidth() const { return FTitleWidth; }
    void setTitleWidth(int w);
    QColor TitleColor() const { return FTitleColor; }
    void setTitleColor(const QColor &c);
    int ColorDepth() const { return FColorDepth; }
    void setColorDepth(int d);
    QImage TitlePicture() const { return FTitlePicture; }
    void setTitlePicture(const QImage &p);
    bool ShowGridHeader() const { return fShowGridHeader; }
    void setShowGridHeader(bool v) { fShowGridHeader = v; }
    int ActiveRowLines() const { return FActiveRowLines; }
    void setActiveRowLines(int n) { FActiveRowLines = n; }
    // Follows the display field's alignment.
    TAlignment FieldAlignment() const { return FAlignment; }
    void setFieldAlignment(TAlignment a);
    // Writing sets the field link's read-only flag; reading answers false.
    bool ReadOnly() const { return false; }
    void setReadOnly(bool v) { FDataLink->setReadOnly(v); }
    QWidget *NextControl() const { return FNextControl; }
    void setNextControl(QWidget *w) { FNextControl = w; }
    QWidget *PreviousControl() const { return FPreviousControl; }
    void setPreviousControl(QWidget *w) { FPreviousControl = w; }
    int DropDownWidth() const { return FDropDownWidth; }
    void setDropDownWidth(int w) { FDropDownWidth = w; }
    int DropDownCount() const { return FDropDownCount; }
    void setDropDownCount(int n) { FDropDownCount = n; }
    TPopupAlign PopupAlign() const { return FPopupAlign; }
    void setPopupAlign(TPopupAlign a) { FPopupAlign = a; }
    bool EditorEnabled() const { return FEditorEnabled; }
    void setEditorEnabled(bool v) { FEditorEnabled = v; }

    std::function<void(QObject *Sender)> OnChange;             // an accepted row changed the field
    std::function<void(QObject *Sender)> OnLookupValueChanged; // after every accepted row
    std::function<void(QObject *Sender)> OnScroll;             // the lookup row may have moved
    std::function<void(QObject *Sender)> OnNew;                // F2, new button
    std::function<void(QObject *Sender)> OnSearch;             // F3, search button
    // The list is about to drop down or to be searched for typed text: the moment to order
    // a long list by the display column, rather than when the edit merely takes the focus.
    std::function<void(QObject *Sender)> OnBeforeList;
    EDraw OnDraw; // handed to the list
    std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)> OnKeyDown() const
    {
        return FOnKeyDown;
    }
    void setOnKeyDown(std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)> handler);

    bool PopupVisible() const;
    // Opens the list when it is closed and closes it when it is open.
    void ShowPW(QObject *Sender = nullptr);
    // Shows the label of the field's value again.
    void RefreshValues();
    // Removes every lookup column of that field (trimmed, any case).
    void DeleteField(const QString &FieldName);
    bool EofLine() const;
    bool BofLine() const;
    // The edit can search: it has the focus and both datasets, the field and the lookup
    // columns are set and active.
    bool CanLookup() const;
    // Writes the list's current row into the field (Enter, click on the list).
    void AcceptRow(QObject *Sender);
    // Escape and the cancel button: clears the choice (EscapeClear) or restores its label.
    void CancelLookup();

    TqoLookupWindow *FLookupWindow = nullptr;
    TBarButton *SearchButton() const { return FSearch; }
    TBarButton *NewButton() const { return FNew; }
    TBarButton *CancelButton() const { return FCancel; }
    TBarButton *DownButton() const { return FDown; }
    TTitleButton *TitleBand() const { return FTitle; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend class TLookupColumn;
    friend class TLookupTitle;
    TDataSet *lookupDataSet() const;
    TDataSet *recordDataSet() const;
    void Change();
    void DataChange();
    void SetEditRect();
    void hideList();
    void setTextGuarded(const QString &t);
    void alignIndex(bool evenWhenEmpty);
    void switchOffFilter();
    bool locateKey(const QVariant &value);
    // The label of Key shown from the server (setLabelFromServer); false when it cannot be.
    bool showServerLabel(TDataSet *L, TField *D, const QVariant &Key, const QString &EmptyText);
    void showFieldLabelOnLeave();
    void cancelMode();
    void updateOwnKeyHandler();
    void fire(const std::function<void(QObject *)> &event, QObject *sender);

    bool FLookupModeActive = true;
    int FActiveRowLines = 1;
    QPointer<QWidget> FNextControl, FPreviousControl;
    bool UpdatingData = false;
    TBarButton *FSearch, *FNew, *FCancel, *FDown;
    TTitleButton *FTitle;
    bool FAcceptSlash = true, FShowSearch = false, FShowTitle = false, FShowNew = false;
    bool FLabelFromServer = false;
    bool fShowGridHeader = false, FEditorEnabled = true;
    int FColorDepth = 70;
    bool UpdatingText = false;
    QPointer<TDataSource> FLookupSource;
    QString FLookupField, FLookupDisplay, FIndexName;
    int FTitleWidth = 80;
    QColor FTitleColor = clWindow;
    QString FTitleCaption;
    TAlignment FAlignment = taLeftJustify;
    TPopupAlign FPopupAlign = epaRight;
    int FDropDownWidth = 0;
    bool FEscapeClear = true;
    QString FEmptyValue, FDisplayEmpty;
    int FDropDownCount = 8;
    std::unique_ptr<TqoFieldDataLink> FDataLink;
    std::unique_ptr<TqoLookupColumns> FColumns;
    QImage FTitlePicture;
    bool FOwnFilter = false; // the lookup dataset carries the filter typed here
    std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)> FOnKeyDown;
};

// A titled picker of a key field (Source.Field) over List, showing List's Display column for
// List's Key: how the option and card windows lay out their code pickers.
TqoDBLookupEdit *NewLookupPicker(QWidget *Parent, TDataSource *Source, const QString &Field,
                                 const QString &Caption, int TitleWidth, TDataSource *List,
                                 const QString &Key, const QString &Display);
