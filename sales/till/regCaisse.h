#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class TDataSet;
class TDataSource;
class TProGrid;
class TqoButton;
class TqoDataSet;
class TSimpleDataSet;
class TSQLQuery;

// The payment page of the till: one row per payment (cash desk or bank, reference, amount
// received, change given back) against the open ticket's total. Each row is stored as one
// customer payment (REGLEMENT_C) allocated to the ticket (DETAILS_C, document kind 3).
class TregCaisseF : public QWidget
{
    Q_OBJECT
public:
    explicit TregCaisseF(QWidget *parent = nullptr);
    ~TregCaisseF() override;

    // The ticket, set by the till before each showing.
    int Clt = 2147483647;
    double Montant = 0;
    int VAC = 0;
    QDateTime OPDate;

    TSimpleDataSet *RG = nullptr; // the ticket's payments as shown; never applied itself
    TDataSource *dsRG = nullptr;
    TSQLQuery *QRG_C = nullptr;
    TqoDataSet *RG_C = nullptr; // the stored payment
    TSQLQuery *QDetails_C = nullptr;
    TqoDataSet *Details_C = nullptr; // its allocation to the ticket
    TSQLQuery *MaxNUMERO = nullptr;

    TProGrid *GRG = nullptr;
    QComboBox *cbCaisse = nullptr;
    QLineEdit *eCell = nullptr; // the edit over the focused cell of the other columns
    TqoButton *Minus = nullptr;
    QLabel *reste = nullptr;

    // Called when a row was refused because the ticket's total changed meanwhile: the till shows
    // the ticket as stored again.
    std::function<void()> OnTicketChanged;

    void ShowMe();
    double CalcReste();
    // Stores the current row when it is being inserted or edited (leaving the page).
    void PostCurrentRow();
    // Enter in the grid (or in the edit over its cell).
    void GRGKeyPress();
    void MinusClick();
    // Column selected in the grid: 0 cash desk, 1 reference, 2 received, 3 returned.
    int SelectedColumn() const;
    void SelectColumn(int Column);

    void RGBeforePost(TDataSet *DataSet);
    void RGAfterPost(TDataSet *DataSet);
    void RGBeforeDelete(TDataSet *DataSet);
    void RGAfterDelete(TDataSet *DataSet);
    void RGCalcFields(TDataSet *DataSet);
    void RG_CBeforePost(TDataSet *DataSet);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void createPaymentList();
    void createPostingSets();
    void buildGrid();
    void buildCellEditors();
    QHBoxLayout *buildRemainder(const QFont &bold);
    void reopenRG();
    void placeEditors();
    void appendRow(int Caisse, double Recu, double Rendu);
    void keepStoredRow();
    // One try at writing the row: the payment, its allocation and the check of the ticket.
    void storeRow(TDataSet *DataSet);
    // The ticket held until the commit; refuses what another till's payment or the ticket's
    // total no longer allow.
    void holdTicket(int Payment, double Before, double After);
    // Posts the current row; after a refusal because another till cashed the ticket, the
    // page shows the ticket's payments again with the row as typed.
    void postRow();
    void showAgainKeepingTyped();
    bool m_cashedElsewhere = false;
    std::optional<double> m_totalNow; // the ticket's total as stored, when it changed meanwhile
    // A row for what remains, when something does.
    void proposeRemaining();
    void writeCell();
    void fillCaisses();
    bool m_reload = false;
    int m_defaultCaisse = 0;
    int m_cellColumn = 2; // the column the edit stands over
};
