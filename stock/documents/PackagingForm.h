#pragma once

#include "documents/editor/DocumentEditor.h"

class QComboBox;
class QDateEdit;
class QHBoxLayout;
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
    // Who gave and who took the packaging (a third party or a depot, as the nature says);
    // "Tous (Toutes)" for any.
    QComboBox *eOrigine = nullptr;
    QComboBox *eDestination = nullptr;
    QLineEdit *eNumero = nullptr; // moves to the note of that number
    QComboBox *eTri = nullptr;    // "Trier par :" date or number
    TProGrid *Liste = nullptr;
    TSimpleDataSet *List = nullptr;
    // The chosen note's lines, read again as the list moves.
    TProGrid *Details = nullptr;
    TSimpleDataSet *Lines = nullptr;

signals:
    void selected();

private:
    void findData();
    QHBoxLayout *buildSideRow();
    QHBoxLayout *buildNumberRow();
    QComboBox *newCombo(const char *Name);
    void createList();
    TProGrid *buildList();
    TProGrid *buildLines();
    void showLines();
    int m_shownLines = -1;
    void wireCriteria();
    void fillSides();
    TDataEmballage *m_data;
};

// A packaging note editor; the nature decides which side is a third party and which a depot.
class TBEmballageF : public TDocumentEditor
{
    Q_OBJECT
public:
    TDataEmballage *Data = nullptr;
    TFindBEmballage *FindBE = nullptr;
    QComboBox *eTiers = nullptr; // the third party, or the origin depot of a transfer
    QComboBox *eDepot = nullptr; // the depot, or the destination depot of a transfer
    TProGrid *DBLGrid = nullptr;
    QComboBox *rxD = nullptr; // the packaging of a new line
    QLineEdit *eInfos = nullptr;
    QLineEdit *QteEdit = nullptr;

    void PrepareData() override;
    // Shown again: depots, third parties and packagings added elsewhere are offered; the
    // choices shown stay.
    void RefreshData() override;
    void PostHeader() override;
    QWidget *EntryEdit() override;
    void ConfirmRE();
    void SelectMe();

protected:
    TBEmballageF(int Nature, const QString &Caption, QWidget *parent);
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // A quantity typed on the row that its line does not hold yet.
    bool typedOver() const;
    void NewDocument() override;
    int NextDocumentNumber() override;
    bool DeleteDocument() override;
    void PrintDocument() override;
    void ShowHeader() override;
    void OpenLines() override;
    void SyncEntry() override;
    void GoToNewLine() override;
    // The finder, docked into the list page.
    void ShowList() override;

private:
    TBEmballageF(TDataEmballage *Frame, const QString &Caption, QWidget *parent);
    QHBoxLayout *buildHead(QWidget *page);
    TProGrid *buildLineGrid(QWidget *page);
    void buildLineEntry();
    QHBoxLayout *buildFoot(QWidget *page);
    void fillChoices();
    QString tiersField() const;
    QString depotField() const;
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
