#pragma once

#include "core/BusinessForm.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class TProGrid;
class TStockDocumentData;
class TStockLineEntry;
class TqoDataLink;

// The window of a stock document: page 0 lists the documents of the fiscal year, page 1
// shows one with its header and its lines under the floating entry row. The main window's
// navigator bar drives it through Navigator.
class TStockDocumentForm : public QWidget, public IBusinessForm, public IDocumentForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm)
public:
    ~TStockDocumentForm() override;

    TStockDocumentData *Data = nullptr;
    QStackedWidget *Pages = nullptr;
    TProGrid *Grille = nullptr;
    TProGrid *GrilleLines = nullptr;
    QLineEdit *eCODE = nullptr;
    QDateEdit *eDate = nullptr;
    QCheckBox *Multiplicateurs = nullptr;
    QComboBox *eSTRUCTURE = nullptr;
    TStockLineEntry *Entry = nullptr;
    TqoDataLink *Navigator = nullptr;
    QTabWidget *DetailsTabs = nullptr; // the lines, and what a kind adds beside them

    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    TDataSet *WindowDataSet(WindowData Role) override;
    TDataSet *HeaderDataSet() override;
    TDataSet *LinesDataSet() override;
    void PostHeader() override;
    void DoNew();
    void EditData();

protected:
    TStockDocumentForm(TStockDocumentData *Frame, const QString &Caption, QWidget *parent);
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void showHeader();
    void numberEntered();
    QWidget *buildList();
    QWidget *buildDocument();
    int m_shownCode = 0;
};

class TBonDeSortie : public TStockDocumentForm
{
    Q_OBJECT
public:
    explicit TBonDeSortie(QWidget *parent = nullptr);
};

class TPV_F : public TStockDocumentForm
{
    Q_OBJECT
public:
    explicit TPV_F(QWidget *parent = nullptr);
    QLineEdit *eSignataire = nullptr;
    QLineEdit *eQualite = nullptr;
};

class TBonDeCessionF : public TStockDocumentForm
{
    Q_OBJECT
public:
    explicit TBonDeCessionF(QWidget *parent = nullptr);
    // "Exporter dans un fichier": the file chosen in the save dialog.
    void Export();
    // Answers the save dialog instead of showing it (tests).
    static inline std::function<QString()> ExportFileHook;
};
