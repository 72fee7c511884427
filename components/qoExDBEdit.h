#pragma once

#include "platform/data/DataSource.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QPainter;

// The link of a data-aware control to one field of its data source's dataset. It follows
// the dataset (field re-resolved at every activation and layout change), tells the control
// when the record or the field changes, when editing starts or stops, and asks it for its
// text when the record is updated (only after the control marked itself Modified).
class TExFieldDataLink : public TDataLink
{
public:
    TExFieldDataLink();

    TField *Field() const { return m_field; }
    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    QWidget *Control() const { return m_control; }
    void setControl(QWidget *c) { m_control = c; }

    // Editing: the dataset is in edit or insert mode and the field can be modified.
    bool Editing() const { return m_editing; }
    // Not read-only, a field set, and that field can be modified.
    bool CanModify() const;
    // Puts the dataset into edit mode when CanModify (and the source's AutoEdit allows);
    // returns Editing.
    bool Edit();
    // The control's text differs from the field: the next record update writes it.
    void Modified() { m_modified = true; }
    bool IsModified() const { return m_modified; }
    // Shows the field's value again (OnDataChange) and forgets the control's changes.
    void Reset();
    // Before a modifying key reaches the control: a character the field refuses beeps, and
    // the dataset is put into edit mode. False (the key accepted and spent) when the key may
    // not change the text.
    bool EditForKey(QKeyEvent *e);
    // The control is going away: no more calls into it, and off the data source.
    void Detach();

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;

protected:
    void ActiveChanged() override;
    void DataEvent(TDataEvent event, qintptr info) override;
    void EditingChanged() override;
    void FocusControl(TField *field) override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void UpdateData() override;

private:
    void updateField();
    void setField(TField *f);
    void setEditing(bool e);

    TField *m_field = nullptr;
    QString m_fieldName;
    QPointer<QWidget> m_control;
    bool m_editing = false;
    bool m_modified = false;
};

// Called while an unfocused edit paints its own text: a descendant paints extra parts on
// Canvas and may move the text rectangle R.
using TDrawEvent = std::function<void(QPainter &Canvas, QRect &R)>;

// The data-aware one-line edit: shows its field's text (display format while it does not
// have the focus, edit format while it does), puts the dataset into edit mode on the first
// modifying key, and writes its text into the field when the record is updated (Post, or
// leaving the edit). Escape shows the field's value again. A right-aligned or centred field
// is painted by the edit itself while it does not have the focus.
class TExDBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TExDBEdit(QWidget *parent = nullptr);
    ~TExDBEdit() override;

    TDataSource *DataSource() const { return m_dataLink.DataSource(); }
    void setDataSource(TDataSource *ds);
    QString DataField() const { return m_dataLink.FieldName(); }
    void setDataField(const QString &name);
    // The link's read-only flag (the edit window itself is read-only until the dataset is
    // being edited, see EditingChange).
    bool ReadOnly() const { return m_dataLink.ReadOnly(); }
    void setReadOnly(bool r);
    TField *Field() const { return m_dataLink.Field(); }
    TExFieldDataLink *DataLink() { return &m_dataLink; }
    // 0: no limit. A string field sets it to its size when it is 0.
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int n);
    // The field's alignment, as last copied at a data change.
    TAlignment FieldAlignment() const { return m_alignment; }
    bool UseRightToLeftAlignment() const { return layoutDirection() == Qt::RightToLeft; }

    TDrawEvent OnDraw;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    // Enter and Escape stay in the control instead of reaching the form's buttons.
    virtual bool keepsDialogKeys() const { return false; }
    // Where the unfocused own painting draws the text (widget coordinates).
    int ownTextX(const QRect &r, int textWidth) const;
    bool isFocused() const { return m_focused; }

private:
    void dataChange();
    void editingChange();
    void updateData();
    void resetMaxLength();
    void userEdited();
    // The text typed or pasted kept to one line that fits the field's column.
    void keepOneLine();

    TExFieldDataLink m_dataLink;
    TAlignment m_alignment = taLeftJustify;
    bool m_focused = false;
    bool m_settingText = false;
    int m_maxLength = 0;
    // The text as it stood before the operator's last change.
    QString m_shownText;
};

// The French refusals of the edits: Text typed into a number field, a text beyond Size.
QString NumberRefusal(const TField *Field, const QString &Text);
QString LengthRefusal(const TField *Field, int Size);
// Text made one line (each line break one blank) and cut to Size characters (0: not cut).
QString OneLineText(const QString &Text, int Size);
// True when Field accepts the character typed (the numeric fields take digits, signs and,
// for decimals, the separator and exponent letters; others take every character).
bool FieldAcceptsChar(const TField *field, QChar c);
// True when the key changes the text of an edit (typing, deleting, cutting, pasting, undoing).
bool IsModifyingKey(const QKeyEvent *e);
// The selection start and length of a line edit as the platform reports them (start at
// the caret when nothing is selected).
int LineEditSelStart(const QLineEdit *e);
int LineEditSelLength(const QLineEdit *e);
