#pragma once

#include <QDate>
#include <QDialog>

class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;
class TDateEdit;
class TqoButton;
class TqoHeader;

// The modal dialog that asks for a period (or an end date alone, Tag not 0) inside the
// company's range of dates.
class TDeuxDates : public QDialog
{
    Q_OBJECT
public:
    explicit TDeuxDates(QWidget *parent = nullptr);

    TqoHeader *Header;
    QLabel *BeginLabel;
    TDateEdit *eDebut;
    QLabel *Label2;
    TDateEdit *eFin;
    TqoButton *GMSButton1;
    TqoButton *OK;
    TqoButton *Annuler;
    QMenu *MonthsMenu;

    // 0 asks for both dates; any other value for the end date alone. Back to 0 on close.
    int Tag = 0;

    // The company's first day (ENTREPRISE.DEBUT) and last fiscal year (ENTREPRISE.FIN).
    void SetCompanyRange(const QDate &debut, int fin);
    // The open fiscal year, whose months the months menu gives.
    void SetFiscalYear(int year);
    // The working date given by "Aujourd'hui".
    void SetWorkingDate(const QDate &date);
    QDate FiscalYearStart() const;
    QDate FiscalYearEnd() const;
    QDate RangeStart() const;
    QDate RangeEnd() const;

    void FormShow();
    // Refuses an end date before the start date (the dialog stays open).
    void OKClick();
    void GMSButton1Click();
    void TheMonth(int month);
    void Aujourdhui1Click();
    void eDebutExit();

    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(QVBoxLayout *lay);
    QWidget *buildDates();
    QHBoxLayout *buildButtons();
    void buildMonthsMenu();
    QDate m_debut;
    int m_fin = 0;
    int m_year = 0;
    QDate m_workingDate;
};

extern TDeuxDates *DeuxDates;
