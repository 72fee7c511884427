#pragma once

#include <QWidget>

#include <functional>

// A page of a document window whose controls are made the first time it is shown or used:
// the window opens without building the pages the operator may never turn to. Every use of
// the page's controls goes through Build() first.
class TPageOnDemand : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // A page whose controls Make puts into it.
    TPageOnDemand(QWidget *Parent, std::function<void(QWidget *Page)> Make);

    // Makes the page's controls, once; a page made after its window was given the program's
    // look is given it too.
    void Build();

    void setVisible(bool Visible) override;

protected:
    virtual void BuildPage();

private:
    std::function<void(QWidget *)> m_make;
    bool m_built = false;
};
