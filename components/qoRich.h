#pragma once

#include "components/qoExDBMemo.h"

#include <QPointer>
#include <QTextCharFormat>
#include <QWidget>

class QComboBox;
class QSpinBox;
class TColorBtn;
class TqoButton;
class TqoHeader;
class TRichControl;

// Formatted text is kept in its text or blob column as Qt rich text: a plain text when it
// carries no formatting (so that reports and lists read it as it is), else the body of the
// document's HTML. Older folders may hold RTF ("{\rtf..."): it is shown as its plain text,
// and written back as rich text only once the operator changes it.
bool IsRtfText(const QString &text);
QString RtfToPlainText(const QString &rtf);
QString RichTextToStorage(const QTextDocument *document);
void RichTextFromStorage(QTextDocument *document, const QString &stored);

// The data-aware rich-text editor of the business forms (document headers and footers, line
// notes, product and customer notes). While it has the focus the shared formatting toolbar
// (RichControl) floats over it; the toolbar's Save and Cancel buttons, when shown, post or
// cancel the record.
class TqoRich : public TExDBMemo
{
    Q_OBJECT
public:
    explicit TqoRich(QWidget *parent = nullptr);
    ~TqoRich() override;

    bool ShowSave() const { return m_showSave; }
    void setShowSave(bool v);
    bool ShowCancel() const { return m_showCancel; }
    void setShowCancel(bool v);
    QString Title() const { return m_title; }
    void setTitle(const QString &t) { m_title = t; }
    // Stores and shows the text without formatting.
    bool PlainText() const { return m_plainText; }
    void setPlainTextMode(bool v) { m_plainText = v; }

    TNotifyEvent OnSave;
    TNotifyEvent OnCancel;
    TNotifyEvent OnSelectionChange;

    // Set while the editor or the toolbar changes the text's attributes; toolbar actions
    // do not start while it is set.
    bool UPdating = false;

    // False when the editor has no active dataset, is updating or cannot take the focus
    // (the toolbar is hidden then); otherwise the dataset is put into edit mode with the
    // selection kept, and true.
    bool PrepareEdit();
    // The attributes the toolbar shows and changes: those of the selection when text is
    // selected, the editor's default ones otherwise; false when the dataset is not active.
    bool CurrentAttributes(QTextCharFormat &attributes) const;
    bool HasSelection() const;
    // Visible, enabled and focusable.
    bool CanFocus() const;

protected:
    void showFieldText(const QString &text) override;
    QString memoText() const override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void SelectionChange();

    bool m_showSave = false;
    bool m_showCancel = false;
    bool m_plainText = false;
    QString m_title;
    friend class TRichControl;
};

// The floating formatting toolbar shared by every rich-text editor: one instance at a time
// (RichControl), created at the first focus entry into an editor, freed with any editor.
class TRichControl : public QWidget
{
    Q_OBJECT
public:
    explicit TRichControl(TqoRich *owner);

    QPointer<TqoRich> Editor; // the editor served, none while closed

    bool DataOK();
    void GetFontNames();

    TqoHeader *Header;
    TqoButton *CutButton, *CopyButton, *PasteButton, *UndoButton;
    QComboBox *FontName;
    QSpinBox *FontSize;
    TqoButton *BoldButton, *ItalicButton, *UnderlineButton, *PlainTextBtn;
    TqoButton *LeftAlign, *CenterAlign, *RightAlign, *BulletsButton;
    TColorBtn *ColorBtn1;
    TqoButton *ClearBtn, *Enregistrer, *CancelBtn;

    // The toolbar's actions (the buttons' handlers).
    void CutButtonClick();
    void CopyButtonClick();
    void PasteButtonClick();
    void UndoButtonClick();
    void FontNameChange();
    void FontSizeChange();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void PlainTextBtnClick();
    void AlignC(TqoButton *Sender);
    void BulletsButtonClick();
    void ColorBtn1Click();
    void ClearBtnClick();
    void EnregistrerClick();
    void CancelBtnClick();

    // Mark of a toggle button: its border colour is black while the attribute is on.
    static bool MarkOn(const TqoButton *b);
    static void SetMark(TqoButton *b, bool on);

private:
    void styleClick(TqoButton *mark, const std::function<void(QTextCharFormat &, bool on)> &apply);
    void finishEdit(bool save);
};

extern QPointer<TRichControl> RichControl;
