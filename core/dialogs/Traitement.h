#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class TqoHeader;
class TqoProgressBar;

// The small stay-on-top window in which long operations say what they are doing.
class TOperations : public QWidget
{
    Q_OBJECT
public:
    explicit TOperations(QWidget *parent = nullptr);

    TqoHeader *Header;
    TqoProgressBar *Progress;
    QLabel *Texte;

    // Shows two lines: Gras in bold navy, Simple in plain black; drawn at once, or with the
    // window's next drawing when DrawNow is false.
    void Ecrire(const QString &Gras, const QString &Simple, bool DrawNow = true);

    // Enables or disables the main window's favourites while the window is shown.
    static inline std::function<void(bool enabled)> ShortCutsEnabled;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
};

extern TOperations *Operations;

// The progress form showing Gras over Simple, brought up; nothing where start-up has not made
// it (tests of a single window).
void ShowOperation(const QString &Gras, const QString &Simple);
void CloseOperation();
