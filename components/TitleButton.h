/*
 * Declares a caption button that paints itself from stored colours, picture and mouse state. The
 * setters of its visible properties store the value and repaint, and the mouse handlers drive the
 * private state that picks the text colour. A click by mouse or by the caption's accelerator is
 * reported through clicked.
 */
#pragma once

#include "components/qoTypes.h"

#include <QImage>
#include <QWidget>

class QShortcut;

// A flat caption with a small picture and a separator line, whose text colour follows
// the mouse: the field titles of the sign-in dialogs.
class TTitleButton : public QWidget
{
    Q_OBJECT
public:
    explicit TTitleButton(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    // An & before a letter also makes that letter the button's shortcut in its window.
    void setCaption(const QString &c);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool v);
    QColor TitleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &c);
    QColor TextColor() const { return m_textColor; }
    void setTextColor(const QColor &c);
    QColor TextOverColor() const { return m_textOverColor; }
    void setTextOverColor(const QColor &c);
    QColor TextDownColor() const { return m_textDownColor; }
    void setTextDownColor(const QColor &c);
    QColor TextDisabledColor() const { return m_textDisabledColor; }
    void setTextDisabledColor(const QColor &c);
    bool DrawBar() const { return m_drawBar; }
    void setDrawBar(bool v);
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &p);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool v) { m_autoSize = v; }
    TBtnState State() const { return m_state; }

    // Paints the button into Canvas at (X, Y).
    void PaintTo(QPainter &canvas, int x, int y);
    // Returns the button to its inactive look, then emits clicked; it does not test whether the
    // button is enabled.
    void Click();
    QSize sizeHint() const override { return QSize(75, 25); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void setState(TBtnState s);

    QString m_caption;
    bool m_autoSize = false;
    bool m_transparent = false;
    QColor m_titleColor = clWindow;
    QColor m_textColor = clBtnText;
    QColor m_textOverColor = clBtnText;
    QColor m_textDownColor = clBtnText;
    QColor m_textDisabledColor = clGrayText;
    QImage m_picture;
    // True from a left press on the button until the left button is released, even while the mouse
    // is outside.
    bool m_clicked = false;
    bool m_drawBar = true;
    TBtnState m_state = bsInactive;
    // A child of the button, so Qt deletes it with the button.
    QShortcut *m_accel;
};
