#include "components/qoExDBEdit.h"
#include "platform/Guard.h"

#include "components/qoButton.h"
#include "components/qoHooks.h"
#include "components/qoTypes.h"

#include <QApplication>

#include <algorithm>
#include <QDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

// ---- TExFieldDataLink ----------------------------------------------------------------------

TExFieldDataLink::TExFieldDataLink()
{
    VisualControl = true;
}

void TExFieldDataLink::setFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    updateField();
}

bool TExFieldDataLink::CanModify() const
{
    return !ReadOnly() && m_field && m_field->CanModify();
}

bool TExFieldDataLink::Edit()
{
    if (CanModify())
        TDataLink::Edit();
    return m_editing;
}

void TExFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

namespace
{
constexpr int WarningKind = 0;
constexpr int OkButton = 0x4;

QString fieldCaption(const TField *Field)
{
    const QString label = Field->DisplayLabel().trimmed();
    return label.isEmpty() ? Field->FieldName() : label;
}
} // namespace

QString NumberRefusal(const TField *Field, const QString &Text)
{
    return QStringLiteral("« %1 » attend un nombre : « %2 » n'est pas accepté.")
        .arg(fieldCaption(Field), Text.left(40));
}

QString LengthRefusal(const TField *Field, int Size)
{
    return QStringLiteral("« %1 » ne prend que %2 caractères.").arg(fieldCaption(Field)).arg(Size);
}

bool TExFieldDataLink::EditForKey(QKeyEvent *e)
{
    const QString t = e->text();
    if (!t.isEmpty() && t.at(0) >= QLatin1Char(' ') && !(e->modifiers() & Qt::ControlModifier) &&
        !FieldAcceptsChar(m_field, t.at(0))) {
        // The character is refused where it is typed, and said: a letter lost in a number
        // without a word looks like a value taken.
        e->accept();
        AskUser(NumberRefusal(m_field, t), WarningKind, OkButton);
        return false;
    }
    bool editing = false;
    Guarded([&] { editing = Edit(); });
    if (!editing) {
        e->accept();
        return false;
    }
    return true;
}

void TExFieldDataLink::Detach()
{
    OnDataChange = nullptr;
    OnEditingChange = nullptr;
    OnUpdateData = nullptr;
    OnActiveChange = nullptr;
    setDataSource(nullptr);
}

void TExFieldDataLink::updateField()
{
    TDataSet *ds = DataSet();
    if (Active() && ds && !m_fieldName.isEmpty())
        setField(ds->FindField(m_fieldName));
    else
        setField(nullptr);
}

void TExFieldDataLink::setField(TField *f)
{
    if (m_field == f)
        return;
    m_field = f;
    EditingChanged();
    RecordChanged(nullptr);
}

void TExFieldDataLink::setEditing(bool e)
{
    if (m_editing == e)
        return;
    m_editing = e;
    m_modified = false;
    if (OnEditingChange)
        OnEditingChange();
}

void TExFieldDataLink::ActiveChanged()
{
    updateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TExFieldDataLink::DataEvent(TDataEvent event, qintptr info)
{
    if (event == deDisabledStateChange) {
        if (info)
            updateField();
        else
            m_field = nullptr;
    }
    TDataLink::DataEvent(event, info);
}

void TExFieldDataLink::EditingChanged()
{
    setEditing(TDataLink::Editing() && CanModify());
}

void TExFieldDataLink::FocusControl(TField *field)
{
    if (field && field == m_field && m_control && m_control->isEnabled() && m_control->isVisible())
        m_control->setFocus(Qt::OtherFocusReason);
}

void TExFieldDataLink::LayoutChanged()
{
    updateField();
}

void TExFieldDataLink::RecordChanged(TField *field)
{
    if (!field || field == m_field) {
        if (OnDataChange)
            OnDataChange();
        m_modified = false;
    }
}

void TExFieldDataLink::UpdateData()
{
    if (!m_modified)
        return;
    if (m_field && OnUpdateData)
        OnUpdateData();
    m_modified = false;
}

// ---- helpers -------------------------------------------------------------------------------

bool FieldAcceptsChar(const TField *field, QChar c)
{
    if (!field)
        return true;
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case ftFloat:
    case ftBCD: {
        const QString dec = QLocale().decimalPoint();
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || dec.contains(c) ||
               c == QLatin1Char('.') || c == QLatin1Char(',') ||
               (field->DataType() == ftFloat && (c == QLatin1Char('E') || c == QLatin1Char('e')));
    }
    default:
        return true;
    }
}

int LineEditSelStart(const QLineEdit *e)
{
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

int LineEditSelLength(const QLineEdit *e)
{
    return e->hasSelectedText() ? e->selectionLength() : 0;
}

// ---- TExDBEdit -----------------------------------------------------------------------------

TExDBEdit::TExDBEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setReadOnly(true);
    m_dataLink.setControl(this);
    m_dataLink.OnDataChange = [this] { dataChange(); };
    m_dataLink.OnEditingChange = [this] { editingChange(); };
    m_dataLink.OnUpdateData = [this] { updateData(); };
    m_dataLink.OnActiveChange = [this] { resetMaxLength(); };
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
}

TExDBEdit::~TExDBEdit()
{
    m_dataLink.Detach();
}

void TExDBEdit::setDataSource(TDataSource *ds)
{
    m_dataLink.setDataSource(ds);
}

void TExDBEdit::setDataField(const QString &name)
{
    // A limit taken from the old field's size must not cut the new field's text.
    if (m_maxLength > 0 && Field() && Field()->IsText() && Field()->Size() == m_maxLength)
        setMaxLength(0);
    m_dataLink.setFieldName(name);
    resetMaxLength();
    dataChange();
}

void TExDBEdit::setReadOnly(bool r)
{
    m_dataLink.setReadOnly(r);
}

void TExDBEdit::setMaxLength(int n)
{
    m_maxLength = qMax(0, n);
    QLineEdit::setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TExDBEdit::resetMaxLength()
{
    TField *f = Field();
    if (m_maxLength > 0 && f && f->DataType() == ftString && f->Size() == m_maxLength)
        setMaxLength(0);
}

void TExDBEdit::dataChange()
{
    m_settingText = true;
    TField *f = Field();
    if (f) {
        if (m_alignment != f->Alignment()) {
            clear();
            m_alignment = f->Alignment();
        }
        if (f->DataType() == ftString && m_maxLength == 0 && f->Size() > 0)
            setMaxLength(f->Size());
        // The same text is not set again, so that the caret stays where the operator put
        // it when the first key puts the dataset into edit mode.
        const QString t = m_focused && m_dataLink.CanModify() ? f->Text() : f->DisplayText();
        if (t != text())
            setText(t);
        m_shownText = t;
        if (!(m_focused && m_dataLink.CanModify())) {
            if (m_dataLink.Editing() && m_dataLink.IsModified())
                setModified(true);
        }
    } else {
        m_alignment = taLeftJustify;
        clear();
        m_shownText.clear();
    }
    m_settingText = false;
    update();
}

void TExDBEdit::editingChange()
{
    QLineEdit::setReadOnly(!m_dataLink.Editing());
}

void TExDBEdit::updateData()
{
    if (TField *f = Field())
        f->setText(text());
}

QString OneLineText(const QString &Text, int Size)
{
    QString t = Text;
    // A line break of any system, and the separators of the rich text, each become one blank.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(0x2028), QChar(0x2029), QChar(0x0B), QChar(0x0C)})
        t.replace(c, QLatin1Char(' '));
    if (Size > 0 && t.size() > Size)
        t.truncate(Size);
    return t;
}

void TExDBEdit::keepOneLine()
{
    const QString typed = text();
    const TField *f = Field();
    const int size = f && f->IsText() && !f->IsBlob() ? f->Size() : 0;
    QString kept = OneLineText(typed, size);
    // Text that came in one piece (a paste, a drop: no key gives a line break or several
    // characters at once): what is new between what stays of the text before it.
    qsizetype same = 0;
    const qsizetype shortest = qMin(typed.size(), m_shownText.size());
    while (same < shortest && typed.at(same) == m_shownText.at(same))
        ++same;
    qsizetype end = 0;
    while (end < shortest - same &&
           typed.at(typed.size() - 1 - end) == m_shownText.at(m_shownText.size() - 1 - end))
        ++end;
    const bool inOnePiece = kept != typed || typed.size() - same - end > 1;
    // A number field takes such a text only when every character could have been typed (a
    // key is judged as it is typed).
    if (inOnePiece && f && f->IsNumeric() && !std::all_of(kept.begin(), kept.end(), [f](QChar c) {
            return c.isSpace() || FieldAcceptsChar(f, c);
        })) {
        const QString refused = kept;
        m_settingText = true;
        setText(m_shownText);
        m_settingText = false;
        AskUser(NumberRefusal(f, refused), WarningKind, OkButton);
        return;
    }
    // Holding nothing but blanks and line breaks, it leaves the value it replaced: a name
    // pasted empty by mistake would otherwise be stored empty.
    if (inOnePiece && kept.trimmed().isEmpty() && !m_shownText.trimmed().isEmpty())
        kept = m_shownText;
    if (kept == typed) {
        m_shownText = typed;
        return;
    }
    const int caret = qMin(int(OneLineText(typed.left(cursorPosition()), 0).size()), int(kept.size()));
    m_settingText = true;
    setText(kept);
    setCursorPosition(caret);
    m_settingText = false;
    m_shownText = kept;
}

void TExDBEdit::userEdited()
{
    if (m_settingText)
        return;
    // Text that reached the edit by a way other than a key (drop, input method, context
    // menu) needs the dataset in edit mode like a key; refused, the field's value returns.
    if (!m_dataLink.Editing()) {
        bool editing = false;
        Guarded([&] { editing = m_dataLink.Edit(); });
        if (!editing) {
            m_dataLink.Reset();
            return;
        }
    }
    keepOneLine();
    m_dataLink.Modified();
}

bool IsModifyingKey(const QKeyEvent *e)
{
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Undo) ||
        e->matches(QKeySequence::Redo) || e->matches(QKeySequence::Delete) ||
        e->matches(QKeySequence::DeleteEndOfWord) || e->matches(QKeySequence::DeleteStartOfWord) ||
        e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine))
        return true;
    const int key = e->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return true;
    if (key == Qt::Key_Insert && (e->modifiers() & Qt::ShiftModifier))
        return true;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0) >= QLatin1Char(' ') && t.at(0) != QChar(0x7F) &&
           !(e->modifiers() & Qt::ControlModifier);
}

namespace
{
// Whether Enter, left alone, would reach a button of the edit's window: a dialog's, or a
// default button the window watches. Elsewhere (a form of the main window) Enter goes on to
// the window, which moves to the next field.
bool EnterReachesButtons(const QWidget *Edit)
{
    const QWidget *w = Edit->window();
    if (qobject_cast<const QDialog *>(w))
        return true;
    const QList<TqoButton *> buttons = w->findChildren<TqoButton *>();
    return std::any_of(buttons.begin(), buttons.end(),
                       [](const TqoButton *b) { return b->Default() && b->isVisible() && b->isEnabled(); });
}
} // namespace

void TExDBEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Escape && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        m_dataLink.Reset();
        selectAll();
        if (keepsDialogKeys())
            e->accept();
        else
            e->ignore();
        return;
    }
    if (IsModifyingKey(e)) {
        const QString before = text();
        if (!m_dataLink.EditForKey(e))
            return;
        // The key began a record: the edit now shows the field's default ("0,00"), which the
        // key replaces rather than lengthens ("0,001").
        if (text() != before)
            selectAll();
    }
    const QString typed = e->text();
    if (!typed.isEmpty() && typed.at(0) >= QLatin1Char(' ') && !(e->modifiers() & Qt::ControlModifier) &&
        !hasSelectedText() && m_maxLength > 0 && text().size() >= m_maxLength && Field()) {
        // The edit would drop the character: the operator is told where the text stops.
        e->accept();
        AskUser(LengthRefusal(Field(), m_maxLength), WarningKind, OkButton);
        return;
    }
    QLineEdit::keyPressEvent(e);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && keepsDialogKeys() && EnterReachesButtons(this))
        e->accept();
}

void TExDBEdit::focusInEvent(QFocusEvent *e)
{
    // Coming back from a popup or another window: the text being typed stays.
    if (!m_focused) {
        m_focused = true;
        if (m_alignment != taLeftJustify)
            update();
        m_dataLink.Reset();
    }
    QLineEdit::focusInEvent(e);
    if (m_dataLink.CanModify())
        QLineEdit::setReadOnly(false);
}

void TExDBEdit::focusOutEvent(QFocusEvent *e)
{
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    const bool ok = Guarded([this] { m_dataLink.UpdateRecord(); });
    if (!ok) {
        // The field refused the text: the operator corrects it here.
        QLineEdit::focusOutEvent(e);
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        return;
    }
    m_focused = false;
    if (m_alignment != taLeftJustify)
        update();
    m_dataLink.Reset();
    if (!m_dataLink.Editing())
        QLineEdit::setReadOnly(true);
    QLineEdit::focusOutEvent(e);
}

int TExDBEdit::ownTextX(const QRect &r, int textWidth) const
{
    TAlignment a = m_alignment;
    if (UseRightToLeftAlignment() && a != taCenter)
        a = a == taLeftJustify ? taRightJustify : taLeftJustify;
    const int margin = 2 + 1; // the edit's own left margin and its border
    switch (a) {
    case taRightJustify:
        return r.left() + r.width() - textWidth - margin - 1;
    case taCenter:
        return r.left() + (r.width() - textWidth) / 2;
    default:
        return r.left() + margin;
    }
}

void TExDBEdit::paintEvent(QPaintEvent *e)
{
    if (m_alignment == taLeftJustify || m_focused) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    p.setFont(font());
    p.setPen(isEnabled() ? palette().color(QPalette::Text) : clGrayText);
    const QString s = displayText();
    if (OnDraw)
        OnDraw(p, r);
    const int tw = fontMetrics().horizontalAdvance(s);
    const int x = ownTextX(r, tw);
    p.setClipRect(r);
    p.drawText(QRect(x, r.top(), tw + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, s);
}
