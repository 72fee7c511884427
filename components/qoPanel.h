#pragma once

#include "components/qoTypes.h"

#include <QImage>
#include <QWidget>

enum TFillDirection { fdHorizontal, fdVertical, fdDiagonal };

// Gradient panel with three-dimensional borders, a caption and an optional picture: the
// tool bars and captioned group boxes of the business forms.
class TqoPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TqoPanel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    TButtonLayout Layout() const { return m_layout; }
    void setLayout(TButtonLayout layout);
    QColor ColorFace() const { return m_colorFace; }
    void setColorFace(const QColor &c);
    QColor ColorGrad() const { return m_colorGrad; }
    void setColorGrad(const QColor &c);
    QColor ColorLight() const { return m_colorLight; }
    void setColorLight(const QColor &c);
    QColor ColorDark() const { return m_colorDark; }
    void setColorDark(const QColor &c);
    TFillDirection FillDirection() const { return m_fillDirection; }
    void setFillDirection(TFillDirection d);
    TColorScheme ColorScheme() const { return m_scheme; }
    void setColorScheme(TColorScheme scheme);
    TqoBorders InnerBorders() const { return m_innerBorders; }
    void setInnerBorders(TqoBorders b);
    TqoBorders OuterBorders() const { return m_outerBorders; }
    void setOuterBorders(TqoBorders b);
    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment a);
    bool Movable() const { return m_movable; }
    void setMovable(bool v) { m_movable = v; }
    bool MoveParent() const { return m_moveParent; }
    void setMoveParent(bool v) { m_moveParent = v; }
    TBevelCut BevelInner() const { return m_bevelInner; }
    void setBevelInner(TBevelCut b);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void setBevelOuter(TBevelCut b);
    int BevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int w);

    // Enable or disable every direct child control.
    void ActivateChildren();
    void DeactivateChildren();

    // Paints the panel as it stands into an image of its size.
    QImage PaintImage();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    // The window that a drag of the panel moves (none: the panel itself when Movable).
    virtual QWidget *dragTarget() const;

    QString m_caption;
    QImage m_picture;
    TButtonLayout m_layout = blPictureLeft;
    QColor m_colorFace, m_colorGrad, m_colorLight = clSilver, m_colorDark = clBlack;
    TFillDirection m_fillDirection = fdVertical;
    TColorScheme m_scheme = csDesert;
    TqoBorders m_innerBorders = AllBorders;
    TqoBorders m_outerBorders = AllBorders;
    TAlignment m_alignment = taLeftJustify;
    bool m_movable = false;
    bool m_moveParent = false;
    TBevelCut m_bevelInner = bvNone;
    TBevelCut m_bevelOuter = bvLowered;
    int m_bevelWidth = 1;

private:
    // What the face is painted from: while it stands, the face painted last is shown again.
    struct FaceState {
        QSize size;
        QString caption;
        qint64 picture = 0;
        int layout = 0, fillDirection = 0, inner = 0, outer = 0, alignment = 0;
        int bevelInner = 0, bevelOuter = 0, bevelWidth = 0;
        QColor face, grad, light, dark, text;
        QString font;
        bool enabled = false;
        bool operator==(const FaceState &o) const;
    };
    FaceState faceState() const;

    QWidget *m_dragging = nullptr;
    QPoint m_dragOffset;
    QImage m_face;
    FaceState m_faceState;
};

// A flat panel in its own colour.
class TBorderLessPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TBorderLessPanel(QWidget *parent = nullptr);
    QColor Color() const { return m_color; }
    void setColor(const QColor &c);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_color = clBtnFace;
};

// Fills n + 1 gradient lines across Rect's size, as the panels paint their face.
void PaintPanelGradient(QPainter &p, int w, int h, const QColor &from, const QColor &to,
                        TFillDirection direction);
