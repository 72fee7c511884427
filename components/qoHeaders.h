#pragma once

#include "components/qoPanel.h"

// The title band of a caption-less dialog: the form loses its frame, shows fine
// horizontal stripes with a one-pixel outline, and is dragged by the band.
class TqoHeader : public TqoPanel
{
    Q_OBJECT
public:
    // Form must be a top-level window; any other owner throws.
    explicit TqoHeader(QWidget *form);

    QImage Glyph() const { return m_glyph; }
    void setGlyph(const QImage &glyph);
    QColor WindowOutLine() const { return m_windowOutLine; }
    void setWindowOutLine(const QColor &c);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QWidget *dragTarget() const override;

private:
    void paintForm();

    QWidget *m_form;
    QImage m_glyph;
    QImage m_background;
    QColor m_drawnOutline; // the outline m_background was drawn with
    QColor m_windowOutLine = clGreen;
};
