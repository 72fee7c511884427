#pragma once

#include <QWidget>

class QGroupBox;
class QHBoxLayout;
class TDataSource;
class TEDBImage;
class TqoButton;
class TqoDataLink;
class TqoPanel;
class TqoRich;

// "Identification de l'entreprise": the company's identity on the company row (name as rich
// text, legal and tax numbers, contacts, manager, logo). Its navigator offers only Edit,
// Post and Cancel; the row posts through its own handler.
class TEntrepriseF : public QWidget
{
    Q_OBJECT
public:
    explicit TEntrepriseF(QWidget *parent = nullptr);
    ~TEntrepriseF() override;

    TDataSource *dsEntreprise = nullptr;
    TqoDataLink *Navigator = nullptr;
    QWidget *PanelLeft = nullptr;
    QWidget *PanelRight = nullptr;
    QWidget *Content = nullptr;
    TqoRich *RSENTREPRISE = nullptr;
    TEDBImage *Logo = nullptr;
    TqoButton *LogoBtn = nullptr;
    TqoButton *LogoDelBtn = nullptr;

    // The content is 700 pixels wide and centred: each side panel takes half of the rest
    // of the screen at most, and shrinks so that the window fits the screen.
    static int SidePanelWidth(int ScreenWidth);
    // Each side panel at most SidePanelWidth of that screen, both shrinking alike.
    void SizeSidePanels(int ScreenWidth);

    void FormShow();
    // "Charger le logo": a picture file into the logo (the row goes into edit mode).
    void LogoClick();
    // Loads File into the logo; the row goes into edit mode.
    void LoadLogo(const QString &File);
    // "Effacer le logo".
    void LogoDelClick();
    // Cancels the row's pending edit and clears the home screen's message line.
    void FormClose();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildFrame();
    QGroupBox *buildNameBox();
    QHBoxLayout *buildMiddleRow();
    QGroupBox *buildLogoBox();
    QHBoxLayout *buildLowerRow();
    bool m_shown = false;
    bool m_closed = false;
};
