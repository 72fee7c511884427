#pragma once

#include "core/BusinessForm.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class TDataEmballage;
class TProGrid;
class TSimpleDataSet;
class TqoDataLink;

// The finder of packaging notes docked into an editor's list page: the notes of a nature
// between two dates, and the lines of the chosen one.
class TFindBEmballage : public QWidget
{
    Q_OBJECT
public:
    TFindBEmballage(TDataEmballage *Data, QWidget *parent = nullptr);
    void ShowMe(int Numero);
    // The chosen note's CODE and date.
    int ChosenCode() const;
    QDate ChosenDate() const;

    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;
    TProGrid *Liste = nullptr;
    TSimpleDataSet *List = nullptr;

signals:
    void selected();

private:
    void findData();
    TDataEmballage *m_data;
};

// A packaging note editor; the nature decides which side is a third party and which a depot.
class TBEmballageF : public QWidget, public IBusinessForm, public IDocumentForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm)
public:
    ~TBEmballageF() override;

    TDataEmballage *Data = nullptr;
    QStackedWidget *Pages = nullptr;
    TFindBEmballage *FindBE = nullptr;
    QLineEdit *eCODE = nullptr;
    QDateEdit *eDate = nullptr;
    QComboBox *eTiers = nullptr; // the third party, or the origin depot of a transfer
    QComboBox *eDepot = nullptr; // the depot, or the destination depot of a transfer
    TProGrid *DBLGrid = nullptr;
    QComboBox *rxD = nullptr; // the packaging of a new line
    QLineEdit *eInfos = nullptr;
    QLineEdit *QteEdit = nullptr;
    QToolButton *Minus = nullptr;
    TqoDataLink *Navigator = nullptr;

    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    TDataSet *WindowDataSet(WindowData Role) override;
    TDataSet *HeaderDataSet() override;
    TDataSet *LinesDataSet() override;
    void PostHeader() override;
    void ConfirmRE();
    void Rechercher();
    void SelectMe();

protected:
    TBEmballageF(int Nature, const QString &Caption, QWidget *parent);
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void showHeader();
    void syncLines();
    void fillChoices();
    QString tiersField() const;
    QString depotField() const;
    int m_shownCode = -1;
};

class TRetourEmballage : public TBEmballageF
{
    Q_OBJECT
public:
    explicit TRetourEmballage(QWidget *parent = nullptr);
};

class TSortieEmballage : public TBEmballageF
{
    Q_OBJECT
public:
    explicit TSortieEmballage(QWidget *parent = nullptr);
};

class TTransfertEmballage : public TBEmballageF
{
    Q_OBJECT
public:
    explicit TTransfertEmballage(QWidget *parent = nullptr);
};
