#pragma once

#include <QDate>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;
class TDataFrame;
class TDataSet;
class TDataSource;
class TProGrid;
class TqoDataLink;
class TqoDataSet;

// Day by day, whether each sales delegate's day counts.
class TFPresences : public QWidget
{
    Q_OBJECT
public:
    explicit TFPresences(QWidget *parent = nullptr);

    TDataFrame *Data = nullptr;
    TqoDataSet *Presences = nullptr;
    TDataSource *dsPresences = nullptr;
    TqoDataLink *Navigator = nullptr;
    TProGrid *DBGrid1 = nullptr;
    QDateEdit *DateJour = nullptr;
    QPushButton *Button1 = nullptr;
    QComboBox *eEtat = nullptr; // the state of the current line

    void FormShow();
    // Reopens the day's lines; a date outside the fiscal year changes nothing.
    void DateJourChange(const QDate &Day);
    // "Charger la liste des délégués".
    void Button1Click();
    void SetState(int Etat);

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool inYear(const QDate &Day) const;
    bool m_shown = false;
};
