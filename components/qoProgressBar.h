/*
 * Declares a progress bar that holds a range, a position and five colours and derives its picture
 * from them on each painting. Colours come from a scheme or are set one by one, which turns the
 * scheme to csCustom.
 */
#pragma once

#include <QColor>
#include <QWidget>

// A progress bar painted with two gradients (track and fill) inside a one-pixel border.
class TqoProgressBar : public QWidget
{
    Q_OBJECT
public:
    // The bar's own colour schemes.
    enum TColorScheme {
        // The values serve as row numbers of the scheme table in the source file, so order
        // matters. This enum is separate from the TColorScheme the panels use, although names are
        // shared.
        csCustom,
        csDesert,
        csGrass,
        csSilver,
        csSky,
        csRose,
        csSun,
        csHackers,
        csNight,
        csVelvet,
        csMetal,
        csViolet,
        csTobec
    };
    enum TProgressBarOrientation { pbHorizontal, pbVertical };

    explicit TqoProgressBar(QWidget *parent = nullptr);

    int Min() const { return m_min; }
    void setMin(int v);
    int Max() const { return m_max; }
    void setMax(int v);
    int Position() const { return m_position; }
    void setPosition(int v);
    int Step() const { return m_step; }
    void setStep(int v);
    TProgressBarOrientation Orientation() const { return m_orientation; }
    void setOrientation(TProgressBarOrientation o);
    TColorScheme ColorScheme() const { return m_scheme; }
    void setColorScheme(TColorScheme s);
    QColor ColorBorder() const { return m_colorBorder; }
    void setColorBorder(const QColor &c);
    QColor BackColorFace() const { return m_backFace; }
    void setBackColorFace(const QColor &c);
    QColor BackColorGrad() const { return m_backGrad; }
    void setBackColorGrad(const QColor &c);
    QColor ForeColorFace() const { return m_foreFace; }
    void setForeColorFace(const QColor &c);
    QColor ForeColorGrad() const { return m_foreGrad; }
    void setForeColorGrad(const QColor &c);

    // Adds Step to the position and repaints, without the check against Min that setPosition
    // makes.
    void StepIt();
    // Width of the fill of a horizontal bar (height of a vertical one).
    int FillSize() const;
    // The border is included in the image, which is at least one pixel in each direction.
    QImage PaintImage();
    QSize sizeHint() const override { return QSize(200, 16); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // Filled by setColorScheme in the constructor; until then they are invalid colours.
    QColor m_colorBorder, m_backFace, m_backGrad, m_foreFace, m_foreGrad;
    TProgressBarOrientation m_orientation = pbHorizontal;
    TColorScheme m_scheme = csDesert;
    int m_position = 0, m_min = 0, m_max = 100, m_step = 10;
};
