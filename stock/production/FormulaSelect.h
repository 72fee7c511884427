#pragma once

#include <QDialog>

#include <optional>

class TDataSource;
class TProGrid;
class TqoButton;
class TqoHeader;
class TSimpleDataSet;

// The recipe choice at sale: when a kit is sold, the seller says which recipe it was made by.
// The caller fills the list with OpenFormula, shows the dialog only when it holds several
// recipes, and reads the chosen NUM (0 when the list is empty).
class TfrmSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelect(QWidget *parent = nullptr);
    ~TfrmSelect() override;

    // Recipes of the product that can be made: visible (not a one-off production copy) and
    // holding at least one component.
    void OpenFormula(int PC);
    // The recipe of the current row; 0 when the list is empty.
    int FormulesNUM() const;
    int RecordCount() const;

    TSimpleDataSet *Formules = nullptr;
    TDataSource *dsFormules = nullptr;
    TqoHeader *Header = nullptr;
    TProGrid *GFormules = nullptr;
    TqoButton *Suivant = nullptr;
    TqoButton *Annuler = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;
};

// The recipe a kit line records, asked as every sale asks it: 0 when the product has no
// recipe to offer, the only one without a question, else the seller's choice; nothing when
// the seller cancelled (the line is then not written).
std::optional<int> ChooseFormula(QWidget *Owner, int Product);
