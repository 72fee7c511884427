#include "documents/editor/PageOnDemand.h"

#include "core/datamodule/TDM.h"

#include <utility>

TPageOnDemand::TPageOnDemand(QWidget *Parent, std::function<void(QWidget *Page)> Make)
    : QWidget(Parent), m_make(std::move(Make))
{
}

void TPageOnDemand::BuildPage()
{
    if (m_make)
        m_make(this);
}

void TPageOnDemand::Build()
{
    if (m_built)
        return;
    m_built = true;
    BuildPage();
    TDM::ApplyFormLookToPart(this);
}

void TPageOnDemand::setVisible(bool Visible)
{
    // A tab widget shows its current page through here: made before it is shown, the controls
    // are shown with the page and laid out once.
    if (Visible)
        Build();
    QWidget::setVisible(Visible);
}
