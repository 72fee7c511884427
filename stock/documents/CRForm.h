#pragma once

#include "core/BusinessForm.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QStackedWidget;
class TCRData;
class TPricedLineEntry;
class TProGrid;
class TqoDataLink;

// The received transfers: page 0 lists the notes of the fiscal year, page 1 shows one with
// the entry row (search edits, quantity and price) floating over its lines.
class TCRF : public QWidget, public IBusinessForm, public IDocumentForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm)
public:
    explicit TCRF(QWidget *parent = nullptr);
    ~TCRF() override;

    TCRData *Data = nullptr;
    QStackedWidget *Pages = nullptr;
    TProGrid *Grille = nullptr;
    TProGrid *GrilleCR = nullptr;
    QLineEdit *NumBR = nullptr;
    QDateEdit *eDate = nullptr;
    QComboBox *eUnit = nullptr;
    TPricedLineEntry *Entry = nullptr;
    QMenu *IndexMenu = nullptr;
    TqoDataLink *Navigator = nullptr;

    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    TDataSet *WindowDataSet(WindowData Role) override;
    TDataSet *HeaderDataSet() override;
    TDataSet *LinesDataSet() override;
    void PostHeader() override;
    // "Réf.", "Réf. d'origine" or "Code à barres" for the reference search edit.
    void ChangeIndex(int Item);
    // "Importer depuis un fichier".
    void Import();
    // Answers the open dialog instead of showing it (tests).
    static inline std::function<QString()> ImportFileHook;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    QWidget *buildList();
    QWidget *buildDocument();
    void showHeader();
    int m_shownCode = 0;
};
