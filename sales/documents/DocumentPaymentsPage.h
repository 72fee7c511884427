#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

class QDateEdit;
class QLineEdit;
class QTabWidget;
class TPaymentDocumentList;
class TProGrid;
class TSQLQuery;
class TDataSource;
class TqoDataLink;

// The customer payments of one sales document, on the document window's own payments tab
// ("Règlements", "Avances" of orders): the payments list the payments library registers
// (TRGCDOCUMENT), opened for the document the window implements (IPaymentDocument). The tab
// opens only on a saved document with an amount to pay and payments to show; otherwise the
// list offers to enter the first payment and the window stays on its document.
class TDocumentPaymentsPage : public QObject
{
    Q_OBJECT
public:
    // Host: the document window (an IPaymentDocument); Pages: its main tabs, whose tab
    // Page hosts the list; Navigator: the document's own navigator, main again when the
    // document tab comes back; Post: saves a header being typed; Back: refreshes the
    // document when its tab comes back.
    TDocumentPaymentsPage(QWidget *Host, QTabWidget *Pages, QWidget *Page, TqoDataLink *Navigator,
                          std::function<void()> Post, std::function<void()> Back);

    TPaymentDocumentList *Mvt = nullptr; // nullptr: the payments are not in this build

    // The tab shows when the operator may see customer payments.
    static bool CustomerPaymentsOpen();

private:
    void pageChanged(int Index);

    QWidget *m_host;
    QTabWidget *m_pages;
    QWidget *m_page;
    TqoDataLink *m_navigator;
    std::function<void()> m_post, m_back;
    bool m_switching = false;
};

// The instalments of a document (ECHEANCES): number, date and amount, typed in the grid
// with its own navigator ("Echéances"). Enter moves to the next column; on the last it
// saves the row and goes on to a new one.
class TInstalmentsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TInstalmentsPage(QWidget *parent = nullptr);

    TSQLQuery *Echeances = nullptr;
    TDataSource *dsEcheances = nullptr;
    TProGrid *EcheancesG = nullptr;
    TqoDataLink *navEcheances = nullptr;
    // The current instalment's number, date and amount.
    QLineEdit *eEcheance = nullptr;
    QDateEdit *eDateEcheance = nullptr;
    QLineEdit *eMontant = nullptr;

    // Re-reads the instalments of document Key (0: none).
    void OpenEcheances(const QVariant &Key);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QVariant m_key;
};

class TSalesEditor;
// The payments tab of a sales document editor, captioned Caption ("Règlements", "Avances").
TDocumentPaymentsPage *AttachDocumentPayments(TSalesEditor *Editor, const QString &Caption);
// The "Echéances" body page of a sales document editor, re-read each time it is shown.
TInstalmentsPage *AddInstalmentsPage(TSalesEditor *Editor);
