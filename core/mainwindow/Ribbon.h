#pragma once

#include "core/contracts/RibbonPages.h"

#include <QIcon>
#include <QTabWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

// One captioned tool bar of a ribbon page ("Produits", "Tiers", ...). Its buttons are
// plain tool buttons in a row, so that hiding a button or the whole bar (as the rights
// and the company's options do) is a plain setVisible().
class RibbonGroup : public QWidget
{
    Q_OBJECT
public:
    // Picture: what every button of the group shows (the style's folder picture when none).
    RibbonGroup(const QString &name, const QString &caption, QWidget *parent = nullptr,
                const QIcon &picture = QIcon());
    QWidget *Bar() const { return m_bar; }
    QString Caption() const;

    // A button: caption (a "\r" breaks the line), right number in the property "Tag"
    // (0: none), the command it runs in the property "Command".
    QToolButton *AddButton(const QString &caption, int tag, const QString &command,
                           const QString &name = QString());
    void AddSeparator(const QString &name = QString());

private:
    QWidget *m_bar;
    QHBoxLayout *m_row;
    QLabel *m_caption;
    QIcon m_picture;
};

// The main window's ribbon (`MainTab`): pages of captioned tool bars, a caption, the
// folder button at the left and the expand/collapse button at the right. Collapsed, only
// the row of page tabs shows.
class Ribbon : public QTabWidget, public IRibbonPages
{
    Q_OBJECT
public:
    explicit Ribbon(QWidget *parent = nullptr);

    QWidget *AddPage(const QString &name, const QString &caption);
    RibbonGroup *AddGroup(QWidget *page, const QString &name, const QString &caption);
    // Gives every page the height of the tallest, once the buttons are in.
    void FitPages();

    QWidget *Page(const QString &name) const;
    int PageIndex(const QString &name) const override;
    void SetPageVisible(const QString &name, bool visible) override;
    bool IsPageVisible(const QString &name) const override;
    void SetActivePage(const QString &name);
    QString ActivePageName() const;

    void Collapse();
    void Expand();
    bool IsCollapsed() const { return m_collapsed; }
    QToolButton *ExpandButton() const override { return m_expandBtn; }

    QList<QToolButton *> Buttons() const;

signals:
    void helpClicked();

private:
    void applyCollapsed();
    bool m_collapsed = false;
    QToolButton *m_expandBtn = nullptr;
    // The style makes a new icon at each call, reading its picture files again: made once,
    // it serves every button of every group.
    QIcon m_commandPicture;
};
