/*
 * Keeps a text widget and one dataset field in step through the data link's callbacks. A data
 * change brings the field's text or a placeholder into the widget; a key or paste first asks the
 * link for edit mode, and the document's change signal then marks the link modified. Leaving the
 * memo updates the record, which calls back for the whole text. m_memoLoaded tells real text from
 * a placeholder, m_settingText hides the memo's own writes from the change handler, and m_focused
 * chooses between edit and display format. The widget's read-only state is derived from these and
 * the link.
 */
#include "components/qoExDBMemo.h"
#include "platform/Guard.h"

#include "components/qoHooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTimer>

TExDBMemo::TExDBMemo(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    // The widget starts closed; updateReadOnly opens it once real text is loaded and the link
    // permits a change.
    QTextEdit::setReadOnly(true);
    m_dataLink.setControl(this);
    m_dataLink.OnDataChange = [this] { dataChange(); };
    m_dataLink.OnEditingChange = [this] { editingChange(); };
    m_dataLink.OnUpdateData = [this] { updateData(); };
    connect(document(), &QTextDocument::contentsChanged, this, [this] { textChanged_(); });
}

TExDBMemo::~TExDBMemo()
{
    // The link's callbacks capture this, so they are cut off while the memo still exists.
    m_dataLink.Detach();
}

void TExDBMemo::setDataSource(TDataSource *ds)
{
    m_dataLink.setDataSource(ds);
}

void TExDBMemo::setDataField(const QString &name)
{
    m_dataLink.setFieldName(name);
}

void TExDBMemo::setReadOnly(bool r)
{
    m_dataLink.setReadOnly(r);
}

void TExDBMemo::setAutoDisplay(bool v)
{
    if (m_autoDisplay == v)
        return;
    m_autoDisplay = v;
    // Turning the option off leaves text that is already loaded on screen until a later data
    // change.
    if (v)
        LoadMemo();
}

int TExDBMemo::SelStart() const
{
    const QTextCursor c = textCursor();
    return c.hasSelection() ? c.selectionStart() : c.position();
}

int TExDBMemo::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.hasSelection() ? c.selectionEnd() - c.selectionStart() : 0;
}

void TExDBMemo::setSelection(int start, int length)
{
    QTextCursor c = textCursor();
    // characterCount includes the final paragraph mark, so the last caret position is one less.
    // Both ends are clamped separately: with "abc", start 2 and length 5 select from 2 to 3.
    const int n = document()->characterCount() - 1;
    c.setPosition(qBound(0, start, n));
    c.setPosition(qBound(0, start + length, n), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TExDBMemo::setShownText(const QString &text, bool plain)
{
    // The earlier flag is put back at the end rather than cleared, so a nested call does not
    // unmask an outer one.
    const bool was = m_settingText;
    m_settingText = true;
    // The same text is not set again: the caret stays where the operator put it when the
    // dataset enters edit mode under the first key.
    if (plain) {
        if (toPlainText() != text || document()->isEmpty() != text.isEmpty())
            QTextEdit::setPlainText(text);
    } else
        showFieldText(text);
    m_settingText = was;
}

void TExDBMemo::showFieldText(const QString &text)
{
    QString t = text;
    // CR LF pairs go first; the other order would turn each pair into two line breaks. The text
    // must use bare LF because toPlainText returns that, and the comparison below would otherwise
    // always differ and move the caret.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (toPlainText() != t)
        QTextEdit::setPlainText(t);
}

QString TExDBMemo::memoText() const
{
    return toPlainText();
}

void TExDBMemo::LoadMemo()
{
    TField *f = Field();
    if (!m_memoLoaded && f && f->IsBlob()) {
        try {
            const QString text = f->AsString();
            setShownText(text, false);
            // Set only after the read succeeded. After a database error the message stands in the
            // memo, the flag stays false, typing stays blocked, and Enter or a double-click tries
            // again.
            m_memoLoaded = true;
        } catch (const EDatabaseError &e) {
            setShownText(QStringLiteral("(%1)").arg(e.Message), true);
        }
    }
    updateReadOnly();
}

void TExDBMemo::updateReadOnly()
{
    // A focused memo opens before the dataset is in edit mode, so that the first change can start
    // it. A placeholder is never editable, whatever the link says.
    const bool open = m_memoLoaded && (m_dataLink.Editing() || (m_focused && m_dataLink.CanModify()));
    QTextEdit::setReadOnly(!open);
}

void TExDBMemo::dataChange()
{
    TField *f = Field();
    if (f && !f->IsBlob()) {
        setShownText(m_focused && m_dataLink.CanModify() ? f->Text() : f->DisplayText(), false);
        m_memoLoaded = true;
        updateReadOnly();
    } else if (f) {
        // Without AutoDisplay a blob falls back to its label on a data change, except while a
        // loaded text is being edited: then it is read again.
        if (m_autoDisplay || (m_dataLink.Editing() && m_memoLoaded)) {
            // LoadMemo does nothing while the flag is true, so it is cleared to force a new read.
            m_memoLoaded = false;
            LoadMemo();
        } else {
            setShownText(QStringLiteral("(%1)").arg(f->DisplayLabel()), true);
            m_memoLoaded = false;
            updateReadOnly();
        }
    } else {
        setShownText(QString(), true);
        m_memoLoaded = false;
        updateReadOnly();
    }
    viewport()->update();
}

void TExDBMemo::editingChange()
{
    updateReadOnly();
}

void TExDBMemo::updateData()
{
    if (TField *f = Field())
        f->setText(memoText());
}

void TExDBMemo::textChanged_()
{
    // Without this test, showing a record would itself mark the field as modified.
    if (m_settingText)
        return;
    // A change that came without a key (context menu, drop): the dataset goes into edit
    // mode as for a key, or the field's value comes back.
    if (m_memoLoaded && !m_dataLink.Editing()) {
        bool editing = false;
        Guarded([&] { editing = m_dataLink.Edit(); });
        if (!editing) {
            // Reset rewrites the document, so it waits for the event loop instead of running
            // inside the document's own change signal. With this as context, the timer is dropped
            // if the memo dies first.
            QTimer::singleShot(0, this, [this] { m_dataLink.Reset(); });
            return;
        }
    }
    if (m_memoLoaded)
        m_dataLink.Modified();
    m_memoLoaded = true;
}

bool TExDBMemo::modifyingKey(QKeyEvent *e) const
{
    // In a memo Enter breaks the line and Tab (when it stays in the memo) is typed.
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return true;
    if (key == Qt::Key_Tab && !tabChangesFocus())
        return true;
    return IsModifyingKey(e);
}

void TExDBMemo::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && !m_wantReturns) {
        // Enter belongs to the form (its default button).
        if (!m_memoLoaded)
            LoadMemo();
        // Ignoring the event lets Qt pass it on to the parent widget.
        e->ignore();
        return;
    }
    if (!m_memoLoaded) {
        if (enter) {
            LoadMemo();
            e->accept();
            return;
        }
        // Typed text would land in the placeholder, so it is swallowed here; keys that change
        // nothing, such as the arrows, still reach the base class.
        if (!e->text().isEmpty() || modifyingKey(e)) {
            e->accept();
            return;
        }
        QTextEdit::keyPressEvent(e);
        return;
    }
    // Escape drops the pending changes; it travels on to the form only when the memo does not want
    // returns.
    if (key == Qt::Key_Escape && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        m_dataLink.Reset();
        if (m_wantReturns)
            e->accept();
        else
            e->ignore();
        return;
    }
    if (enter && discardsEnterEscape()) {
        e->accept();
        return;
    }
    if (modifyingKey(e)) {
        // Edit mode must come before the base class changes the text. On refusal the link has
        // already accepted the key, so nothing more is done.
        if (!m_dataLink.EditForKey(e))
            return;
        updateReadOnly();
    }
    QTextEdit::keyPressEvent(e);
}

void TExDBMemo::insertFromMimeData(const QMimeData *source)
{
    // Edit mode is obtained before inserting, so textChanged_ finds the dataset editing and just
    // marks the link modified.
    bool editing = false;
    Guarded([&] { editing = m_memoLoaded && m_dataLink.Edit(); });
    if (!editing)
        return;
    updateReadOnly();
    QTextEdit::insertFromMimeData(source);
}

void TExDBMemo::focusInEvent(QFocusEvent *e)
{
    // m_focused survives a popup or a switch to another window, so coming back from there skips
    // the Reset, which would discard unsaved typing.
    if (!m_focused) {
        // Set before Reset, because dataChange reads it to pick the edit format.
        m_focused = true;
        TField *f = Field();
        if (f && !f->IsBlob())
            m_dataLink.Reset();
    }
    QTextEdit::focusInEvent(e);
    updateReadOnly();
}

void TExDBMemo::focusOutEvent(QFocusEvent *e)
{
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) {
        QTextEdit::focusOutEvent(e);
        return;
    }
    const bool ok = Guarded([this] { m_dataLink.UpdateRecord(); });
    // The record update failed: m_focused stays true and the text is kept, and the focus is taken
    // back once the current focus change is over.
    if (!ok) {
        QTextEdit::focusOutEvent(e);
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        return;
    }
    // Cleared before Reset so that dataChange now picks the display format. A blob has no second
    // format and is not read again.
    m_focused = false;
    TField *f = Field();
    if (f && !f->IsBlob())
        m_dataLink.Reset();
    updateReadOnly();
    QTextEdit::focusOutEvent(e);
}

void TExDBMemo::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (m_memoLoaded)
        QTextEdit::mouseDoubleClickEvent(e);
    else
        LoadMemo();
}
