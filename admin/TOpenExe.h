#pragma once

#include <QDate>
#include <QDialog>
#include <QList>

class QListWidget;
class TqoButton;
class TqoHeader;

// One item of the fiscal-year chooser.
struct TFiscalYearItem {
    int Year = 0;
    bool IsNew = false; // the year that would be created
    QString Caption;
    bool operator==(const TFiscalYearItem &) const = default;
};

// The years offered: from the year of Debut (2000 when it is empty) to Fin, then, for a
// user who may create a year, the following one (the first year when Fin is below it).
QList<TFiscalYearItem> FiscalYearItems(const QDate &Debut, int Fin, bool MayCreate);

// "Ouvrir un exercice": the years of the company as large icons; the one chosen becomes
// the open year of the signed-in user, and a user allowed to (the administrator, or
// right 201) creates the next year from here.
class TOpenExe : public QDialog
{
    Q_OBJECT
public:
    explicit TOpenExe(QWidget *parent = nullptr);

    TqoHeader *Header = nullptr;
    QListWidget *Exercices = nullptr;
    TqoButton *OK = nullptr;
    TqoButton *Annuler = nullptr;

    // Fills the list from the company row and the user's right.
    void Fill(const QDate &Debut, int Fin, bool MayCreate);
    QList<TFiscalYearItem> Items;

    void ExercicesChange();
    void OKExercice();
};

// Shows TOpenExe for the signed-in user.
void ChooseFiscalYear();
