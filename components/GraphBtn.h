#pragma once

#include <QLineEdit>

// The numeric entry box of the business forms: right-aligned, digits, minus sign and
// decimal separator only, kept within MinValue and an optional MaxValue, stepped by the
// Up and Down keys.
class TIntEditor : public QLineEdit
{
    Q_OBJECT
public:
    explicit TIntEditor(QWidget *parent = nullptr);

    // The number shown: MinValue when empty; a text that is no number throws.
    double Value() const;
    void setValue(double v);
    double MinValue() const { return m_minValue; }
    void setMinValue(double v) { m_minValue = v; }
    double MaxValue() const { return m_maxValue; } // 0: no upper bound
    void setMaxValue(double v) { m_maxValue = v; }
    int Increment() const { return m_increment; }
    void setIncrement(int v) { m_increment = v; }
    bool IncrementUpDown() const { return m_incrementUpDown; }
    void setIncrementUpDown(bool v) { m_incrementUpDown = v; }
    bool DisplayZero() const { return m_displayZero; }
    void setDisplayZero(bool v) { m_displayZero = v; }
    bool EditorEnabled() const { return m_editorEnabled; }
    void setEditorEnabled(bool v) { m_editorEnabled = v; }
    bool AutoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool v) { m_autoSelect = v; }
    QChar PassWordChar() const { return m_passwordChar; }
    void setPassWordChar(QChar c);

    // 0 when empty or not whole; IntValue skips the empty test.
    int AsInteger() const;
    int IntValue() const;

    virtual bool IsValidChar(QChar key) const;
    virtual void UpClick();
    virtual void DownClick();
    // The clipboard, as the edit allows it.
    void Paste();
    void Cut();
    // Value moved within the bounds.
    double Clamp(double x) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    bool m_displayZero = true;
    bool m_incrementUpDown = true;
    double m_minValue = 0;
    double m_maxValue = 0;
    int m_increment = 1;
    bool m_editorEnabled = true;
    bool m_autoSelect = true;
    QChar m_passwordChar;
};
