#pragma once

#include "core/contracts/BusinessForm.h"
#include "core/dialogs/TRefTableF.h"

#include <QWidget>

class QFormLayout;
class QLabel;
class TClientDataSet;
class TDataSource;
class TProGrid;
class TqoDataLink;
class TqoDataSet;
class TqoDBEdit;
class TqoDBLookupEdit;
class TSQLQuery;

// The money movements that are not documents (expenses, fund transfers, loans): criteria at
// the top, a read-only grid of the movements of the open fiscal year, and an entry band bound
// to the grid's current row. Each movement is saved at once.
class TMovementsF : public QWidget
{
    Q_OBJECT
public:
    ~TMovementsF() override;

    TSQLQuery *Q = nullptr;
    TqoDataSet *X = nullptr;
    TDataSource *dsX = nullptr;
    TClientDataSet *Criteria = nullptr;
    TDataSource *dsCriteria = nullptr;
    TProGrid *Grille = nullptr;
    TqoDataLink *Navigator = nullptr;
    // The entry band's date, focused on insert.
    TqoDBEdit *eDate = nullptr;

    // Fills the criteria for the open fiscal year and opens the list.
    void OpenList();
    // Reopens the list from the template (not while the criteria are being filled).
    void ChangeCriteria();
    virtual void NavigatorExecute(QObject *Sender, int Index, bool &Continue);
    // The largest NL of the table plus one (Empty for an empty table).
    int NextNL(int Empty) const;

protected:
    TMovementsF(const QString &Caption, const QString &Table, const QString &DataSetName,
                const QString &Template, const QString &EntryCaption, QWidget *parent);
    // The criteria fields and their defaults, before the list opens.
    virtual void DefineCriteria(QList<struct TFieldDef> &Defs) = 0;
    virtual void FillCriteria() = 0;
    // The criteria whose change reloads the list.
    virtual QStringList ReloadingCriteria() const = 0;
    virtual void NewMovement();

    TqoDBEdit *entryEdit(const QString &Field, const QString &Caption);
    TqoDBLookupEdit *entryLookup(const QString &Field, const QString &Caption, TDataSet *List,
                                 const QString &Display);
    TqoDBLookupEdit *criteriaLookup(const QString &Field, const QString &Caption, TDataSet *List,
                                    const QString &Display, const QString &Empty);
    // The cash desks and banks the user may use, shown by their label; and the third parties.
    TqoDBLookupEdit *criteriaCashDesk(const QString &Field, const QString &Caption);
    TqoDBLookupEdit *entryCashDesk(const QString &Field, const QString &Caption);
    TqoDBLookupEdit *criteriaThirdParty();
    TqoDBLookupEdit *entryThirdParty();
    void criteriaDates();
    void addColumn(const QString &Field, const QString &Title, int Width);
    void addEntry(QWidget *W);
    void entryLabelAmountDate();

    QString m_table;
    QString m_template;
    class QGridLayout *m_entry = nullptr;
    int m_entryCount = 0;
    class QGridLayout *m_criteria = nullptr;
    int m_criteriaCount = 0;
    bool m_filling = false;
    // The entry date and both criteria dates are held within the open fiscal year.
    bool m_datesInYear = false;
};

// "Dépenses".
class TFExpense : public TMovementsF
{
    Q_OBJECT
public:
    explicit TFExpense(QWidget *parent = nullptr);
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue) override;
    void ExpenseBeforePost(TDataSet *DataSet);

protected:
    void DefineCriteria(QList<TFieldDef> &Defs) override;
    void FillCriteria() override;
    QStringList ReloadingCriteria() const override;
};

// "Transferts de fonds".
class TFoundsTransferAll : public TMovementsF
{
    Q_OBJECT
public:
    explicit TFoundsTransferAll(QWidget *parent = nullptr);
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue) override;

protected:
    void DefineCriteria(QList<TFieldDef> &Defs) override;
    void FillCriteria() override;
    QStringList ReloadingCriteria() const override;
};

// "Suivi des prêts".
class TMoneyLent : public TMovementsF
{
    Q_OBJECT
public:
    explicit TMoneyLent(QWidget *parent = nullptr);

protected:
    void DefineCriteria(QList<TFieldDef> &Defs) override;
    void FillCriteria() override;
    QStringList ReloadingCriteria() const override;
    void NewMovement() override;
};

// "Caisses & banques".
class TCaissesF : public TRefTableF, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit TCaissesF(QWidget *parent = nullptr);
    void FormShow() override;
    // The cash desks (Caisses), read again with the one shown when the tab comes back.
    TDataSet *WindowDataSet(WindowData Role) override;
    using IBusinessForm::NavigatorExecute;
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue) override;
    TqoDBEdit *eREPORT = nullptr;
    class TGMCheckBox *cEXTERNE = nullptr;
};
