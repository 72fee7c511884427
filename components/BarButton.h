#pragma once

#include "components/qoTypes.h"

#include <QImage>
#include <QWidget>

// The small picture button the library's edits carry at their right edge ("Nouveau (F2)",
// the lookup edit's drop-down, search and cancel buttons). A thin bar in BarColor marks its
// left side; a BarColor equal to Color hides it.
class TBarButton : public QWidget
{
    Q_OBJECT
public:
    explicit TBarButton(QWidget *parent = nullptr);

    QColor BarColor() const { return m_barColor; }
    void setBarColor(const QColor &c);
    QColor Color() const { return m_color; }
    void setColor(const QColor &c);
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &p);
    // Loads the program's picture of that name (":/pictures/NAME.png").
    void LoadPNG(const QString &resourceName);
    TBtnState BtnState() const { return m_btnState; }

    // Paints the button into Canvas at (X, Y): the whole face in one step.
    void PaintTo(QPainter &canvas, int x, int y);
    // Runs the click as a press and release on the button would.
    void Click();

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
    void setBtnState(TBtnState s);

    QColor m_barColor = clBlack;
    QColor m_color = clWindow;
    QImage m_picture;
    bool m_clicked = false;
    TBtnState m_btnState = bsInactive;
};
