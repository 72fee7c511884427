#pragma once

#include "components/qoButton.h"

// The tool-bar twin of TqoButton: the same look, no focus and no keyboard of its own.
class TqoSpeedButton : public TqoCustomButton
{
    Q_OBJECT
public:
    explicit TqoSpeedButton(QWidget *parent = nullptr);
    explicit TqoSpeedButton(const QString &caption, QWidget *parent = nullptr);

    // Loads the PNG picture of the program named ResourceName into Picture.
    void LoadPNG(const QString &resourceName);

protected:
    QColor arrowColor(const QColor &textColor) const override;
};
