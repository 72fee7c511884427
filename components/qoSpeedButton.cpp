/*
 * A TqoCustomButton that takes no focus by Tab or click and gets its picture from the program's
 * resources.
 */
#include "components/qoSpeedButton.h"

#include "components/qoSharedDraw.h"

TqoSpeedButton::TqoSpeedButton(QWidget *parent) : TqoCustomButton(parent, 12)
{
    setFocusPolicy(Qt::NoFocus);
}

TqoSpeedButton::TqoSpeedButton(const QString &caption, QWidget *parent) : TqoSpeedButton(parent)
{
    setCaption(caption);
}

void TqoSpeedButton::LoadPNG(const QString &resourceName)
{
    setPicture(LoadResourcePicture(resourceName));
}

QColor TqoSpeedButton::arrowColor(const QColor &) const
{
    // The disabled colour wins over the hot one.
    if (!isEnabled())
        return clGrayText;
    return m_dropDownHot ? clHotLight : clBtnText;
}
