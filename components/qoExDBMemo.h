#pragma once

#include "components/qoExDBEdit.h"

#include <QTextEdit>

// The data-aware memo: shows its field's text, puts the dataset into edit mode on the first
// modifying key and writes its whole text into the field when the record is updated. A blob
// field's text is read only when asked (AutoDisplay, Enter, double-click); until then the
// memo shows the field's display label in parentheses and takes no typing.
class TExDBMemo : public QTextEdit
{
    Q_OBJECT
public:
    explicit TExDBMemo(QWidget *parent = nullptr);
    ~TExDBMemo() override;

    TDataSource *DataSource() const { return m_dataLink.DataSource(); }
    void setDataSource(TDataSource *ds);
    QString DataField() const { return m_dataLink.FieldName(); }
    void setDataField(const QString &name);
    bool ReadOnly() const { return m_dataLink.ReadOnly(); }
    void setReadOnly(bool r);
    TField *Field() const { return m_dataLink.Field(); }
    TExFieldDataLink *DataLink() { return &m_dataLink; }
    bool AutoDisplay() const { return m_autoDisplay; }
    void setAutoDisplay(bool v);
    // Enter (Tab) is typed into the text instead of reaching the form.
    bool WantReturns() const { return m_wantReturns; }
    void setWantReturns(bool v) { m_wantReturns = v; }
    bool WantTabs() const { return !tabChangesFocus(); }
    void setWantTabs(bool v) { setTabChangesFocus(!v); }
    bool WordWrap() const { return lineWrapMode() != NoWrap; }
    void setWordWrap(bool v) { setLineWrapMode(v ? WidgetWidth : NoWrap); }
    // Whether the memo shows the field's real text (not its label in parentheses).
    bool MemoLoaded() const { return m_memoLoaded; }
    bool UseRightToLeftAlignment() const { return layoutDirection() == Qt::RightToLeft; }

    // Reads the blob field's text into the memo when it is not loaded yet.
    virtual void LoadMemo();

    // The memo's text, and its selection as the platform reports it.
    QString Text() const { return toPlainText(); }
    int SelStart() const;
    int SelLength() const;
    void setSelection(int start, int length);

protected:
    // How the field's text is shown and read back; the rich-text editor overrides both.
    virtual void showFieldText(const QString &text);
    virtual QString memoText() const;
    // Enter and Escape are eaten after the memo's own handling (never a line break).
    virtual bool discardsEnterEscape() const { return false; }

    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool isFocused() const { return m_focused; }
    // True while the memo changes its own text (no modification of the field).
    bool m_settingText = false;
    void updateReadOnly();

private:
    void dataChange();
    void editingChange();
    void updateData();
    void textChanged_();
    bool modifyingKey(QKeyEvent *e) const;
    void setShownText(const QString &text, bool plain);

    TExFieldDataLink m_dataLink;
    bool m_autoDisplay = true;
    bool m_focused = false;
    bool m_memoLoaded = false;
    bool m_wantReturns = true;
};
