#pragma once

#include <QDialog>

class QLabel;
class TqoButton;
class TqoHeader;

// The question asked when a product already stands in a document that allows each product
// once: add to the existing line's quantities, modify that line, or drop the entry. Shown
// modally by the windows' answers to TDM::AskDuplicateLine (IPostingAnswers), which give the
// answer as the modal result.
class TDlgF : public QDialog
{
    Q_OBJECT
public:
    // Modal results of the three buttons.
    enum : int { mrAjouter = 1, mrAnnuler = 2, mrModifier = 4 };

    explicit TDlgF(QWidget *parent = nullptr);

    TqoHeader *Header;
    QLabel *Notice;
    TqoButton *Modifier;
    TqoButton *Ajouter;
    TqoButton *Annuler;

protected:
    void showEvent(QShowEvent *e) override;
};
