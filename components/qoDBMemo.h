#pragma once

#include "components/qoExDBMemo.h"

#include <QColor>
#include <QImage>

class TBarButton;
class TTitleButton;

// The data-aware memo of the business forms, used as a one-line field (telephone, fax,
// notes): the title band and the Search and Down buttons of the data-aware edit around its
// text. Enter never breaks a line in it: with WantReturns off (as on every form) it goes to
// the form, with WantReturns on it does nothing.
class TqoDBMemo : public TExDBMemo
{
    Q_OBJECT
public:
    explicit TqoDBMemo(QWidget *parent = nullptr);
    ~TqoDBMemo() override;

    int ColorDepth() const { return m_colorDepth; }
    void setColorDepth(int v);
    QColor TitleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &c);
    int TitleWidth() const { return m_titleWidth; }
    void setTitleWidth(int w);
    QString TitleCaption() const { return m_titleCaption; }
    void setTitleCaption(const QString &c);
    QImage TitlePicture() const { return m_titlePicture; }
    void setTitlePicture(const QImage &p);
    bool ShowTitle() const { return m_showTitle; }
    void setShowTitle(bool v);
    bool ShowSearch() const { return m_showSearch; }
    void setShowSearch(bool v);
    bool ShowDown() const { return m_showDown; }
    void setShowDown(bool v);
    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment a);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool v);

    TNotifyEvent OnSearch; // Search button (Sender: the button)
    TNotifyEvent OnDown;   // Down button

    bool EofLine() const;
    bool BofLine() const;
    int HeightIs();
    QRect EditTextRect() const;
    void LayoutParts();

    TBarButton *SearchButton() const { return FSearch; }
    TBarButton *DownButton() const { return FDown; }
    TTitleButton *Title() const { return FTitle; }

    QSize sizeHint() const override;

protected:
    bool discardsEnterEscape() const override { return true; }
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void buttonClicked(TBarButton *button, const TNotifyEvent &event);
    void setShownTextEmpty();

    TBarButton *FSearch;
    TBarButton *FDown;
    TTitleButton *FTitle;
    bool m_showSearch = false;
    bool m_showDown = false;
    bool m_showTitle = true;
    QColor m_titleColor;
    int m_titleWidth = 80;
    QString m_titleCaption;
    TAlignment m_alignment = taLeftJustify;
    QImage m_titlePicture;
    int m_colorDepth = 70;
    bool m_autoSize = true;
};
