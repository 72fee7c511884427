#pragma once

#include "core/BusinessForm.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QStackedWidget;
class TDOTDM;
class TPricedLineEntry;
class TProGrid;
class TqoDataLink;

// The internal transfers: page 0 lists the notes of the fiscal year, page 1 shows one with
// its places, its lines (quantity, delivered quantity, transport units and cost) and the
// pick-up.
class TDotation : public QWidget, public IBusinessForm, public IDocumentForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm)
public:
    explicit TDotation(QWidget *parent = nullptr);
    ~TDotation() override;

    // The place lists' code of the own stock (stored as no place).
    static constexpr int OwnStock = -1;

    TDOTDM *Data = nullptr;
    QStackedWidget *Pages = nullptr;
    TProGrid *GDotations = nullptr;
    TProGrid *DCFGrid = nullptr;
    QLineEdit *eCODE = nullptr;
    QDateEdit *eDate = nullptr;
    QComboBox *eOrigine = nullptr;
    QComboBox *eDestination = nullptr;
    QCheckBox *Multiplicateurs = nullptr;
    TPricedLineEntry *Entry = nullptr;
    TqoDataLink *Navigator = nullptr;

    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    TDataSet *WindowDataSet(WindowData Role) override;
    TDataSet *HeaderDataSet() override;
    TDataSet *LinesDataSet() override;
    void PostHeader() override;
    // Chooses a place in one of the two lists (OwnStock, 0 the workshop, or a depot).
    void SetPlace(QComboBox *Which, int Place);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    QWidget *buildList();
    QWidget *buildDocument();
    void showHeader();
    void fillPlaces(QComboBox *Which, bool Workshop);
    int m_shownCode = 0;
};
