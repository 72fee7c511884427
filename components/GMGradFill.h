/*
 * Declares a widget that shows a caption over a colour gradient, with an optional bottom line. The
 * properties are stored fields, PaintImage turns them into a picture of the widget's current size,
 * and paintEvent puts that picture on screen.
 */
#pragma once

#include "components/qoGraphics.h"
#include "components/qoTypes.h"

#include <QWidget>

// A gradient strip with a caption: the section titles of the card forms.
class TGMGradFill : public QWidget
{
    Q_OBJECT
public:
    explicit TGMGradFill(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &c);
    bool UseDColor() const { return m_useDColor; }
    void setUseDColor(bool v);
    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment a);
    QColor StartColor() const { return m_startColor; }
    void setStartColor(const QColor &c);
    QColor EndColor() const { return m_endColor; }
    void setEndColor(const QColor &c);
    int ColorSteps() const { return m_colorSteps; }
    void setColorSteps(int steps);
    TGradientStyle GradientStyle() const { return m_gradientStyle; }
    void setGradientStyle(TGradientStyle s);
    bool Dithered() const { return m_dithered; }
    void setDithered(bool v);
    // The colour of the bottom line drawn with UseDColor.
    QColor Color() const { return m_color; }
    void setColor(const QColor &c);

    // Draws into an image of its own, so it can be called outside a paint event.
    QImage PaintImage();
    QSize sizeHint() const override { return QSize(200, 25); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_caption;
    bool m_useDColor = false;
    TAlignment m_alignment = taLeftJustify;
    QColor m_startColor = clGray;
    QColor m_endColor = clBtnFace;
    // Painting uses the low byte only: 255 is the highest useful value, 256 arrives as 0 and 257
    // as 1.
    int m_colorSteps = 255;
    TGradientStyle m_gradientStyle = gsLeft;
    bool m_dithered = false;
    // Starts equal to the end colour and has no effect until UseDColor is set.
    QColor m_color = clBtnFace;
};
